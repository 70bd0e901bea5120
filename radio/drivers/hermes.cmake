target_sources(orvex_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hermes_frames.h
  ${CMAKE_CURRENT_LIST_DIR}/hermes_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hermes_ring.h
  ${CMAKE_CURRENT_LIST_DIR}/hermes.h
  ${CMAKE_CURRENT_LIST_DIR}/hermes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hermes_sdrio.cpp)
