# Test registration: GoogleTest programs and the time limits of every test.
find_package(GTest REQUIRED)
include(GoogleTest)

# Time limits. Every test states a base limit in seconds: what the normal
# build needs on a machine with four cores or more that is busy several
# times over (eight runnable tasks per core: there a test takes ten to
# fifteen times its time on an idle machine), with room to spare; only a
# hang should reach it. PITVANE_TIME_SCALE multiplies every base, so that
# the same figures hold where tests run slower:
#   - the sanitizer build runs six to ten times slower (factor 8): its code
#     is unoptimised and every access checked, and every start of a program
#     maps the sanitizers' shadow memory;
#   - on fewer cores each test has less room beside the rest of the run and
#     whatever else the machine does (factor 2 on two or three cores, 4 on
#     one). nproc counts the cores this process may use, so a run under
#     taskset is scaled for the cores it is given.
# The scale reaches ctest's own limit (TIMEOUT) and, as the environment
# variable PITVANE_TIME_SCALE, the limits inside the tests: the game-folder
# and demo scripts (tests/engine/*.sh) and the waits of the C++ tests
# (tests/time_limit.h). Set -DPITVANE_TIME_SCALE=N to override it.
# Keep a base at 150 s or below (plus the little that a script around a
# run needs): more would let a hang in the sanitizer build on two cores
# run for more than forty minutes. Make such a test shorter instead.
if(NOT PITVANE_TIME_SCALE)
  set(build_factor 1)
  if(PITVANE_SANITIZE)
    set(build_factor 8)
  endif()
  execute_process(COMMAND nproc OUTPUT_VARIABLE usable_cores OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nproc_failed)
  if(nproc_failed OR NOT usable_cores MATCHES "^[0-9]+$")
    set(usable_cores 1)
  endif()
  if(usable_cores GREATER_EQUAL 4)
    set(core_factor 1)
  elseif(usable_cores GREATER_EQUAL 2)
    set(core_factor 2)
  else()
    set(core_factor 4)
  endif()
  math(EXPR PITVANE_TIME_SCALE "${build_factor} * ${core_factor}")
endif()
message(STATUS "Test time limits: base figures times ${PITVANE_TIME_SCALE}")

# The base of a test that states none: ample for any single short run.
set(PITVANE_DEFAULT_TIME_BASE 60)

# pitvane_time_limit(<base seconds> <test>...)
# Every add_test is followed by this (tests must never wait without a
# limit): the scaled limit, and the scale in the tests' environment. The
# base is also the test's cost: a fresh build (CI's) has no timings from
# earlier runs, and ctest starts the costliest tests first, so the few
# that state a long base do not start last and end the run alone.
function(pitvane_time_limit base)
  math(EXPR limit "${base} * ${PITVANE_TIME_SCALE}")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${limit} COST ${base})
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "PITVANE_TIME_SCALE=${PITVANE_TIME_SCALE}")
endfunction()

# pitvane_only_where_run(<target>...)
# Programs that people run by hand and no test runs: the sanitizer build
# leaves them out of its default target (they still build on request), as
# it exists only to run the tests.
function(pitvane_only_where_run)
  if(PITVANE_SANITIZE)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# pitvane_add_gtest(<name> SOURCES <files...> LIBS <targets...> [TIME_BASE <seconds>])
# One GoogleTest executable, registered test by test with ctest; TIME_BASE
# is the base limit of each of its tests (default PITVANE_DEFAULT_TIME_BASE).
function(pitvane_add_gtest name)
  cmake_parse_arguments(ARG "" "TIME_BASE" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIME_BASE)
    set(ARG_TIME_BASE ${PITVANE_DEFAULT_TIME_BASE})
  endif()
  math(EXPR limit "${ARG_TIME_BASE} * ${PITVANE_TIME_SCALE}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Test files are small and each pulls in GoogleTest and the fixtures:
  # compiled eight to a unit they build in under half the time. Names at
  # file scope (also in anonymous namespaces) must therefore differ between
  # the files of one program; shared helpers go in a fixture header.
  # -DCMAKE_UNITY_BUILD=OFF compiles them one file a unit, which shows a
  # file that builds only after another's includes or declarations.
  if(NOT DEFINED CMAKE_UNITY_BUILD OR CMAKE_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # Which files share a unit moves whenever a file is added, so two files
  # that declare one name at file scope build until then. The check finds
  # such names (and a file-scope `using namespace`) whatever the units,
  # before any of the program's files is compiled.
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND sources ${source})
  endforeach()
  set(check ${CMAKE_SOURCE_DIR}/tools/check_test_units.awk)
  set(checked ${CMAKE_CURRENT_BINARY_DIR}/${name}_units.checked)
  add_custom_command(OUTPUT ${checked}
                     COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C awk -f ${check} ${sources}
                     COMMAND ${CMAKE_COMMAND} -E touch ${checked}
                     DEPENDS ${check} ${sources}
                     COMMENT "Checking that the files of ${name} can share units"
                     VERBATIM)
  add_custom_target(${name}_units DEPENDS ${checked})
  add_dependencies(${name} ${name}_units)
  # Their debug information is line tables only, whatever the build type's
  # flags say (-g1 comes after them): enough for a backtrace and the
  # sanitizers' reports naming file and line, at some two thirds of the
  # compile time.
  target_compile_options(${name} PRIVATE -g1)
  # Listing the tests runs the program: under the sanitizer on a busy
  # machine that takes more than discovery's default 5 seconds.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${limit} PROPERTIES TIMEOUT ${limit} COST ${ARG_TIME_BASE})
  # The environment is set by a file that ctest reads after the discovered
  # tests: PROPERTIES would split a list of variables into separate
  # properties (CMake 3.25).
  set(environment "PITVANE_TIME_SCALE=${PITVANE_TIME_SCALE};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${environment_file}
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()
