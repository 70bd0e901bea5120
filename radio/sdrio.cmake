target_sources(orvex_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sdrio.h
  ${CMAKE_CURRENT_LIST_DIR}/sdrio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdrio_families.h
  ${CMAKE_CURRENT_LIST_DIR}/sdrio_families.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdrio_log_limit.h)
