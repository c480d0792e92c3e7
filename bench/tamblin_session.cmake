# One reliable session through the component against a plain TCP socket pair.
corvana_bench(bench_tamblin_session SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_session_bench.cpp
  LIBS tamblin_testsupport)
