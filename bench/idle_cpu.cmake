# Idle processor use of one session, the program at its join window and in a
# meeting, and the test server, as a share of one core (run it under
# tests/Corvana/run-under-xvfb.sh, or the program falls back to offscreen).
if(TARGET Corvana AND TARGET corvana-test-server AND TARGET tamblin_testsupport)
  corvana_bench(idle_cpu_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/idle_cpu_bench.cpp
    ${CMAKE_SOURCE_DIR}/Corvana/Common/CVAppRuntime.cpp
    LIBS corvana_ui corvana_res meetingimpl_assembly meetingimplement tamblin_testsupport GTest::gtest)
  add_dependencies(idle_cpu_bench Corvana corvana-test-server)
endif()
