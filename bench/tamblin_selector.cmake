# Sorting a server list whose servers were measured before (the ping cache)
# against only reading the same address link.
corvana_bench(bench_tamblin_selector SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_selector_bench.cpp
  LIBS tamblin_core frameworksdk)
if(TARGET plinth_standin)
  add_dependencies(bench_tamblin_selector plinth_standin)
endif()
