# Builds each harness with clang++ -fsanitize=fuzzer,address and runs it for
# SECONDS. LIBS (optional) are linked after the sources. Exit 77 (skipped)
# when no clang++ is available.
if(NOT CLANGXX OR NOT EXISTS "${CLANGXX}")
  message("clang++ not found: fuzz harnesses skipped")
  cmake_language(EXIT 77)
endif()
file(MAKE_DIRECTORY ${OUT_DIR})
string(REPLACE "|" ";" harness_list "${HARNESSES}")
# A harness is built again only when it, a source or a header it may include
# changed: the run then fuzzes for SECONDS instead of compiling first.
set(headers)
foreach(flag IN LISTS INCLUDES)
  if(flag MATCHES "^-I(.+)$")
    file(GLOB_RECURSE found ${CMAKE_MATCH_1}/*.h ${CMAKE_MATCH_1}/*.hpp)
    list(APPEND headers ${found})
  endif()
endforeach()
foreach(h IN LISTS harness_list)
  get_filename_component(stem ${h} NAME_WE)
  get_filename_component(harness_dir ${h} DIRECTORY)
  file(GLOB_RECURSE harness_headers ${harness_dir}/*.h)
  set(exe ${OUT_DIR}/${stem})
  set(stale FALSE)
  if(NOT EXISTS ${exe})
    set(stale TRUE)
  else()
    foreach(input IN LISTS h SOURCES headers harness_headers CMAKE_CURRENT_LIST_FILE)
      if(EXISTS ${input} AND ${input} IS_NEWER_THAN ${exe})
        set(stale TRUE)
        break()
      endif()
    endforeach()
  endif()
  if(stale)
    execute_process(
      COMMAND ${CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
              ${INCLUDES} ${h} ${SOURCES} ${LIBS} -o ${exe}.new
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "building ${stem} failed (${rc})")
    endif()
    file(RENAME ${exe}.new ${exe})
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
