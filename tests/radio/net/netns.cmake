# Network tests run in a private network namespace with only loopback where
# this machine allows it; elsewhere they run on the shared loopback.
if(NOT DEFINED ORVEX_NETNS_WORKS)
  execute_process(COMMAND unshare -rn sh -c "ip link set lo up"
                  RESULT_VARIABLE netns_result OUTPUT_QUIET ERROR_QUIET)
  if(netns_result EQUAL 0)
    set(ORVEX_NETNS_WORKS ON CACHE BOOL "Network tests run in a private network namespace")
  else()
    set(ORVEX_NETNS_WORKS OFF CACHE BOOL "Network tests run in a private network namespace")
    message(STATUS "unshare -rn is not available: network tests use the shared loopback")
  endif()
endif()
if(ORVEX_NETNS_WORKS)
  set(ORVEX_NETNS_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/netns_run.sh)
else()
  set(ORVEX_NETNS_EMULATOR "")
endif()
