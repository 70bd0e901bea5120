# The mcHF: I/Q from a sound input through PortAudio, tuned over CAT by the
# rig-file engine, with a USB device listing over libusb.
target_sources(orvex_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mchf.h
  ${CMAKE_CURRENT_LIST_DIR}/mchf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mchf_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mchf_usb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mchf_sdrio.cpp)
target_link_libraries(orvex_radio PUBLIC PkgConfig::PORTAUDIO PkgConfig::LIBUSB)
