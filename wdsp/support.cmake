# Transmit chain, noise blankers, diversity mixer, resampler, analyzer and FFT wisdom.
target_sources(orvex_wdsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tx_chain.h
  ${CMAKE_CURRENT_LIST_DIR}/tx_chain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tx_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tx_filters.h
  ${CMAKE_CURRENT_LIST_DIR}/tx_filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tx_generator.h
  ${CMAKE_CURRENT_LIST_DIR}/tx_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tx_level.h
  ${CMAKE_CURRENT_LIST_DIR}/tx_level.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blanker.h
  ${CMAKE_CURRENT_LIST_DIR}/blanker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diversity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analyzer.h
  ${CMAKE_CURRENT_LIST_DIR}/analyzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analyzer_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wisdom.h
  ${CMAKE_CURRENT_LIST_DIR}/wisdom.cpp)
