# A camera frame from one media processor through the media relay to the other's raw-frame callback, against memcpy.
corvana_bench(media_relay_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media_relay_bench.cpp LIBS media_test_support)
add_dependencies(media_relay_bench plinth_standin multiavmp_component videorender_component)
