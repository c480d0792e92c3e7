# A half-reliable KCP session against ENet's reliable channel through the
# same seeded lossy UDP relay: goodput and p99 message delay at 0, 2 and 10 %
# loss, with the ratios printed. ENet is used by this benchmark only; without
# it the benchmark is not built.
find_path(ENET_INCLUDE_DIR enet/enet.h)
find_library(ENET_LIBRARY enet)
if(NOT ENET_INCLUDE_DIR OR NOT ENET_LIBRARY)
  message(STATUS "ENet not found: bench_tamblin_kcp_session skipped")
elseif(NOT TARGET tamblin OR NOT TARGET plinth_standin OR NOT TARGET tamblin_fixtures)
  message(STATUS "Transport component or stand-in core missing: bench_tamblin_kcp_session skipped")
else()
  corvana_bench(bench_tamblin_kcp_session
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_kcp_session_bench.cpp
    LIBS tamblin_headers plinth_headers frameworksdk tamblin_fixtures ${ENET_LIBRARY} ${CMAKE_DL_LIBS})
  target_include_directories(bench_tamblin_kcp_session PRIVATE ${ENET_INCLUDE_DIR})
  # The benchmark loads libplinth64.so and libTamblin.so from its own directory.
  add_dependencies(bench_tamblin_kcp_session tamblin plinth_standin)
endif()
