# Transmit chain, noise blankers, diversity mixer, resampler, analyzer and FFT wisdom.
target_sources(orvex_wdsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tx_chain.h
  ${CMAKE_CURRENT_LIST_DIR}/tx_params.cpp)
