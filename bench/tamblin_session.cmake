corvana_bench(tamblin_session_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_session.cpp
  LIBS tamblin_core plinth_network)
target_include_directories(tamblin_session_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/tamblin/sessions
  ${CMAKE_SOURCE_DIR}/tests/tamblin)
