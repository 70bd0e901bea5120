# The USB radio families. Each driver is an object set of its own compiled
# against its vendor's header, so the tests can link it with a fake of the
# vendor library; the program links the real libraries through orvex_radio.
function(orvex_usb_driver name)
  cmake_parse_arguments(D "" "" "SOURCES;VENDOR" ${ARGN})
  add_library(orvex_usb_${name} OBJECT ${D_SOURCES})
  foreach(vendor IN LISTS D_VENDOR)
    target_include_directories(orvex_usb_${name} PUBLIC
      $<TARGET_PROPERTY:${vendor},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # Compile settings only: the objects are linked by whoever takes them.
  target_link_libraries(orvex_usb_${name} PRIVATE orvex_core)
  set_target_properties(orvex_usb_${name} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
  target_sources(orvex_radio PRIVATE $<TARGET_OBJECTS:orvex_usb_${name}>
    ${CMAKE_CURRENT_LIST_DIR}/${name}_sdrio.cpp)
endfunction()

set(usb_dir ${CMAKE_CURRENT_LIST_DIR})
orvex_usb_driver(hackrf SOURCES ${usb_dir}/hackrf.h ${usb_dir}/hackrf.cpp VENDOR PkgConfig::HACKRF)
orvex_usb_driver(lime SOURCES ${usb_dir}/lime.h ${usb_dir}/lime.cpp VENDOR PkgConfig::LIMESUITE)
orvex_usb_driver(ettus SOURCES ${usb_dir}/ettus.h ${usb_dir}/ettus.cpp VENDOR PkgConfig::UHD)
orvex_usb_driver(bladerf SOURCES ${usb_dir}/bladerf.h ${usb_dir}/bladerf.cpp VENDOR PkgConfig::BLADERF)
# SDRplay's interface is our own stand-in in orvex_platform.
orvex_usb_driver(sdrplay SOURCES ${usb_dir}/sdrplay.h ${usb_dir}/sdrplay.cpp)

target_link_libraries(orvex_radio PUBLIC PkgConfig::HACKRF PkgConfig::LIMESUITE PkgConfig::UHD PkgConfig::BLADERF)
