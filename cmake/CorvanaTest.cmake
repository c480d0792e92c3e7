# corvana_test(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>] [TIMEOUT <s>])
# One GoogleTest executable; each case becomes its own CTest test.
find_package(GTest REQUIRED)
include(GoogleTest)

function(corvana_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES NO_PRETTY_TYPES
    PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
endfunction()

# corvana_test_dir(LABEL <label> LIBS <libs...>)
# Every <name>_test.cpp in the calling folder becomes its own test executable
# linked with LIBS; sub-folders with a CMakeLists.txt are added as well.
function(corvana_test_dir)
  cmake_parse_arguments(D "" "LABEL;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(SORT tests)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    set(timeout ${D_TIMEOUT})
    if(NOT timeout)
      set(timeout 120)
    endif()
    corvana_test(${folder}_${stem} LABEL ${D_LABEL} SOURCES ${src} LIBS ${D_LIBS} TIMEOUT ${timeout})
  endforeach()
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# corvana_glob_library(<target> STATIC|INTERFACE [INCLUDE <dirs...>] [LIBS <libs...>])
# A library of every .cpp under src/ (or sub-folders given in DIRS); an
# INTERFACE target while the folder has no sources yet.
function(corvana_glob_library target)
  cmake_parse_arguments(L "" "" "INCLUDE;LIBS;DIRS" ${ARGN})
  if(NOT L_DIRS)
    set(L_DIRS src)
  endif()
  set(sources "")
  foreach(d IN LISTS L_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${L_INCLUDE})
    target_link_libraries(${target} PUBLIC ${L_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${L_INCLUDE})
    target_link_libraries(${target} INTERFACE ${L_LIBS})
  endif()
endfunction()

# corvana_fuzz_test(<name> LABEL <label> HARNESS <file> SOURCES <files...> INCLUDES <flags...>
#                   [LIBS <flags...>] [SECONDS <s>] [OUT_DIR <dir>])
# A test that builds the libFuzzer harness with clang++ together with SOURCES
# and runs it for SECONDS (default 20), its corpus in OUT_DIR (default fuzz/
# in the calling folder's build tree); skipped (77) when no clang++ is on the
# machine. Added only while CORVANA_FUZZ is on.
function(corvana_fuzz_test name)
  if(NOT CORVANA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "LABEL;HARNESS;SECONDS;OUT_DIR" "SOURCES;INCLUDES;LIBS" ${ARGN})
  find_program(CLANGXX_FOR_FUZZ NAMES clang++ clang++-16 clang++-15 clang++-14)
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  if(NOT F_OUT_DIR)
    set(F_OUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DCLANGXX=${CLANGXX_FOR_FUZZ}
      -DOUT_DIR=${F_OUT_DIR}
      -DHARNESSES=${F_HARNESS}
      "-DSOURCES=${F_SOURCES}"
      "-DINCLUDES=${F_INCLUDES}"
      "-DLIBS=${F_LIBS}"
      -DSECONDS=${F_SECONDS}
      -P ${CMAKE_SOURCE_DIR}/tests/tamblin/fuzz/RunFuzzers.cmake)
  set_tests_properties(${name} PROPERTIES LABELS ${F_LABEL} TIMEOUT 1800 SKIP_RETURN_CODE 77)
endfunction()

# Sanitizer builds: every test gets the suppression files under
# tests/sanitizers/ (only what lies inside the system libraries) through its
# environment, so `ctest` alone runs with them. The options go into ctest's own
# environment from a script that each folder's test file includes, because a
# test's ENVIRONMENT property is replaced by the folders' own settings and
# discovered tests exist only when ctest runs; a user's own options follow
# ours and so win.
if(SANITIZE)
  set(CORVANA_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers)
  get_filename_component(CORVANA_SANITIZER_DIR ${CORVANA_SANITIZER_DIR} ABSOLUTE)
  set(CORVANA_SANITIZER_ENV_SCRIPT ${CMAKE_BINARY_DIR}/CorvanaSanitizerEnvironment.cmake)
  # Address-sanitizer runs keep Mesa's GL driver loaded in the window tests
  # (tests/Corvana/run-under-xvfb.sh preloads it): libGL unloads it when the
  # display closes, before LeakSanitizer looks, and what the driver's globals
  # still own then reads as leaks from an unknown module.
  set(CORVANA_GL_DRIVER_PRELOAD "")
  if(SANITIZE MATCHES "address")
    find_file(CORVANA_GL_DRIVER swrast_dri.so
      PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
    if(CORVANA_GL_DRIVER)
      set(CORVANA_GL_DRIVER_PRELOAD ${CORVANA_GL_DRIVER})
    endif()
  endif()
  configure_file(${CORVANA_SANITIZER_DIR}/SanitizerEnvironment.cmake.in ${CORVANA_SANITIZER_ENV_SCRIPT} @ONLY)

  function(corvana_sanitizer_environment_in dir)
    set_property(DIRECTORY ${dir} APPEND PROPERTY TEST_INCLUDE_FILES ${CORVANA_SANITIZER_ENV_SCRIPT})
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
      corvana_sanitizer_environment_in(${child})
    endforeach()
  endfunction()
  function(corvana_sanitizer_environment)
    corvana_sanitizer_environment_in(${CMAKE_SOURCE_DIR})
  endfunction()
  # Once every folder has been added.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL corvana_sanitizer_environment)
endif()
