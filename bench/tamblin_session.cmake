corvana_bench(tamblin_session_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tamblin_session.cpp
  LIBS tamblin_core plinth_network frameworksdk GTest::gtest ${CMAKE_DL_LIBS})
target_include_directories(tamblin_session_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/tamblin/sessions
  ${CMAKE_SOURCE_DIR}/tests/tamblin ${CMAKE_SOURCE_DIR}/tests/tamblin/component
  ${CMAKE_SOURCE_DIR}/tests/tamblin/component_sessions)
add_dependencies(tamblin_session_bench tamblin plinth_standin)
