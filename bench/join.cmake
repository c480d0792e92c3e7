# A whole join on loopback (ConnectServer to OnStartupComplete, against the
# test server's demo room) against as many raw TCP request/answer round trips.
if(TARGET join_test_support)
  corvana_bench(join_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/join_bench.cpp LIBS join_test_support)
endif()
