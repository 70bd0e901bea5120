# Every library the program uses is required: a missing package stops the
# configure step here, naming the Debian package that provides it.
find_package(PkgConfig REQUIRED)

function(orvex_require_pkg var module debian_package)
  pkg_check_modules(${var} IMPORTED_TARGET ${module})
  if(NOT ${var}_FOUND)
    message(FATAL_ERROR "Orvex needs ${module}: install the Debian package ${debian_package} (scripts/install-deps.sh does this).")
  endif()
endfunction()

orvex_require_pkg(PORTAUDIO portaudio-2.0 portaudio19-dev)
orvex_require_pkg(FFTW3 fftw3 libfftw3-dev)
orvex_require_pkg(FFTW3F fftw3f libfftw3-dev)
# FFTW's planner is made thread safe by its threads library, which has no
# pkg-config module of its own.
find_library(FFTW3_THREADS_LIBRARY fftw3_threads)
if(NOT FFTW3_THREADS_LIBRARY)
  message(FATAL_ERROR "Orvex needs libfftw3_threads: install the Debian package libfftw3-dev (scripts/install-deps.sh does this).")
endif()
orvex_require_pkg(HACKRF libhackrf libhackrf-dev)
orvex_require_pkg(UHD uhd libuhd-dev)
orvex_require_pkg(LIMESUITE LimeSuite liblimesuite-dev)
orvex_require_pkg(BLADERF libbladeRF libbladerf-dev)
orvex_require_pkg(LIBUSB libusb-1.0 libusb-1.0-0-dev)
orvex_require_pkg(RTMIDI rtmidi librtmidi-dev)

# liquid-dsp ships no pkg-config file.
find_path(LIQUID_INCLUDE_DIR liquid/liquid.h)
find_library(LIQUID_LIBRARY liquid)
if(NOT LIQUID_INCLUDE_DIR OR NOT LIQUID_LIBRARY)
  message(FATAL_ERROR "Orvex needs liquid-dsp: install the Debian package libliquid-dev (scripts/install-deps.sh does this).")
endif()
add_library(liquid::liquid UNKNOWN IMPORTED)
set_target_properties(liquid::liquid PROPERTIES
  IMPORTED_LOCATION ${LIQUID_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${LIQUID_INCLUDE_DIR})

# Debian's /usr/bin/uic may be Qt 5's; the Qt 6 CMake packages name their own tools.
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets SerialPort Test)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
