# Builds each harness with clang++ -fsanitize=fuzzer,address and runs it for
# SECONDS. LIBS (optional) are linked after the sources. Exit 77 (skipped)
# when no clang++ is available.
if(NOT CLANGXX OR NOT EXISTS "${CLANGXX}")
  message("clang++ not found: fuzz harnesses skipped")
  cmake_language(EXIT 77)
endif()
file(MAKE_DIRECTORY ${OUT_DIR})
string(REPLACE "|" ";" harness_list "${HARNESSES}")
foreach(h IN LISTS harness_list)
  get_filename_component(stem ${h} NAME_WE)
  set(exe ${OUT_DIR}/${stem})
  execute_process(
    COMMAND ${CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            ${INCLUDES} ${h} ${SOURCES} ${LIBS} -o ${exe}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building ${stem} failed (${rc})")
  endif()
  file(MAKE_DIRECTORY ${OUT_DIR}/${stem}_corpus)
  execute_process(
    COMMAND ${exe} -max_total_time=${SECONDS} -print_final_stats=1 ${OUT_DIR}/${stem}_corpus
    WORKING_DIRECTORY ${OUT_DIR}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${stem} found a failure (${rc})")
  endif()
endforeach()
