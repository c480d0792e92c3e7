# A half-reliable KCP session against ENet's reliable channel through the
# same seeded lossy UDP relay: goodput and p99 message delay at 0, 2 and 10 %
# loss, with the ratios printed. ENet is used by this benchmark only; without
# it the benchmark is not built.
find_path(ENET_INCLUDE_DIR enet/enet.h)
find_library(ENET_LIBRARY enet)
if(NOT ENET_INCLUDE_DIR OR NOT ENET_LIBRARY)
  message(STATUS "ENet not found: bench_tamblin_kcp_session skipped")
elseif(NOT TARGET tamblin_core OR NOT TARGET plinth_network OR NOT TARGET tamblin_fixtures)
  message(STATUS "Transport or stand-in network layer missing: bench_tamblin_kcp_session skipped")
else()
  corvana_bench(bench_tamblin_kcp_session
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_kcp_session_bench.cpp
    LIBS tamblin_core plinth_network tamblin_fixtures ${ENET_LIBRARY})
  target_include_directories(bench_tamblin_kcp_session PRIVATE ${ENET_INCLUDE_DIR}
    ${CMAKE_SOURCE_DIR}/tests/tamblin/reconnect)
endif()
