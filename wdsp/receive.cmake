# Channels and the receive chain of the DSP engine.
target_sources(orvex_wdsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/common/fftw_planner.h
  ${CMAKE_CURRENT_LIST_DIR}/common/fftw_planner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/fft_convolver.h
  ${CMAKE_CURRENT_LIST_DIR}/common/fft_convolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/phase_shifter.h
  ${CMAKE_CURRENT_LIST_DIR}/common/phase_shifter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/rate_converter.h
  ${CMAKE_CURRENT_LIST_DIR}/common/rate_converter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/channel.h
  ${CMAKE_CURRENT_LIST_DIR}/channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/channel_ramp.h
  ${CMAKE_CURRENT_LIST_DIR}/channel_ramp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/channel_rx_setters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/channel_tx.h
  ${CMAKE_CURRENT_LIST_DIR}/channel_tx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_params.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_chain.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_chain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_agc.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_agc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_demod.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_demod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_filter_design.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_filter_design.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_generator.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_lms.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_lms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_min_phase.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_min_phase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_nr2.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_nr2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rx_snb.h
  ${CMAKE_CURRENT_LIST_DIR}/rx_snb.cpp)
# The receive chain's FFTs are single precision.
target_link_libraries(orvex_wdsp PUBLIC PkgConfig::FFTW3F)

# The engine's benchmark: built with everything, run by hand (not by CTest).
add_executable(wdsp_bench ${CMAKE_SOURCE_DIR}/bench/wdsp_bench.cpp)
target_link_libraries(wdsp_bench PRIVATE orvex_wdsp)
