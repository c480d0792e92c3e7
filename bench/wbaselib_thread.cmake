# Cross-thread messaging of WThread against a plain mutex and condition-variable queue.
corvana_bench(bench_wbaselib_thread SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wbaselib_thread_bench.cpp LIBS wbaselib)
