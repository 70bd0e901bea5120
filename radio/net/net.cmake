target_sources(orvex_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/net.h
  ${CMAKE_CURRENT_LIST_DIR}/net.cpp)
