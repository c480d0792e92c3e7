# The tile renderer's costs: the frame callback's copy and mirror against
# memcpy, and texture uploads against new frames (needs a display: run it
# under tests/Corvana/run-under-xvfb.sh).
find_package(Qt5 COMPONENTS Test QUIET)
if(TARGET corvana_ui AND TARGET Qt5::Test)
  corvana_bench(tiles_render_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tiles_render_bench.cpp LIBS corvana_ui corvana_res Qt5::Test)
endif()
