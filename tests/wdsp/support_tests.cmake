# Tests of the transmit chain, blankers, diversity mixer, resampler, analyzer and FFT wisdom.
orvex_add_test(wdsp_tx_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tx_chain_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_blanker_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/blanker_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_diversity_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/diversity_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_resampler_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/resampler_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_analyzer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/analyzer_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_wisdom_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wisdom_fftw_test.cpp LIBS orvex_wdsp)
