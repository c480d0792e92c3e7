# Posting through dispatcher, repeater and work pump against a plain mutex and
# condition-variable queue; the root pump against a bare Qt posted event.
find_package(Qt5 COMPONENTS Core REQUIRED)
corvana_bench(bench_commonutil_pumps SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/commonutil_pumps.cpp
  LIBS commonutil corvana_common pumpfactory_core Qt5::Core)
