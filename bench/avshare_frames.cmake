# A camera stand-in's pictures through two meetings' share components and the
# media relay to the receiving view's raw-frame callback, against memcpy.
if(TARGET avshare_test_support)
  corvana_bench(avshare_frames_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/avshare_frames_bench.cpp
    LIBS avshare_test_support GTest::gtest)
  add_dependencies(avshare_frames_bench audiodevice_standin videodevice_standin multiavmp_component
    videorender_component)
endif()
