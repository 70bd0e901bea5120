# Tests of the transmit chain, blankers, diversity mixer, resampler, analyzer and FFT wisdom.
orvex_add_test(wdsp_tx_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tx_chain_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_tx_channel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tx_channel_test.cpp LIBS orvex_wdsp)
# Its own executable: it replaces the global operator new.
orvex_add_test(wdsp_tx_alloc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tx_alloc_test.cpp ${CMAKE_CURRENT_LIST_DIR}/allocation_counter.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_blanker_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/blanker_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_diversity_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/diversity_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_resampler_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/resampler_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_analyzer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/analyzer_test.cpp LIBS orvex_wdsp)
orvex_add_test(wdsp_wisdom_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wisdom_fftw_test.cpp LIBS orvex_wdsp)

# Timed tool, not a test: prints the transmit chain's real-time factors.
add_executable(wdsp_tx_bench ${CMAKE_CURRENT_LIST_DIR}/tx_chain_bench.cpp)
target_link_libraries(wdsp_tx_bench PRIVATE orvex_wdsp)
