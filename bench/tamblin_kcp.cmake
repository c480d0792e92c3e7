# Two KCP engines in the session configuration over an in-memory lossy link:
# goodput and p99 delivery delay in link ticks, against the loss-free link.
corvana_bench(bench_tamblin_kcp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_kcp_bench.cpp LIBS tamblin_core)
# AES-128-ECB framing and the XOR transform against memcpy of the same bytes.
corvana_bench(bench_tamblin_security SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_security_bench.cpp LIBS tamblin_core)
