# Loopback TCP throughput through the stand-in network layer against a plain blocking socket pair.
corvana_bench(bench_standins_network SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/standins_network_bench.cpp LIBS plinth_network)
