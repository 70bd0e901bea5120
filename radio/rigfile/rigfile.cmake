# The rig-description CAT engine (OmniRig-format rig files).
target_sources(orvex_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/omnirig.h
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_codec.h
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_port.h
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_trace.h
  ${CMAKE_CURRENT_LIST_DIR}/omnirig_trace.cpp)
