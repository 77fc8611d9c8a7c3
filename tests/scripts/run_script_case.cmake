# Runs one script case: RUNNER (xylo-run), CASE (the file name without
# .xylo, run from its subject folder CASE_DIR so the source names in errors and backtraces
# are the bare file names) and OUT_DIR for the outputs. The byte comparisons
# go through files, as CMake strings would not keep every byte.
set(actual_out ${OUT_DIR}/${CASE}.out)
set(actual_err ${OUT_DIR}/${CASE}.err)
set(command ${RUNNER} ${CASE}.xylo)
# A case that writes files (SCRATCH) runs as a copy in a folder of its own
# under OUT_DIR, emptied before and removed after; the source name stays the
# bare file name.
set(run_dir ${CASE_DIR})
if(SCRATCH)
  set(run_dir ${OUT_DIR}/${CASE}.scratch)
  file(REMOVE_RECURSE ${run_dir})
  file(MAKE_DIRECTORY ${run_dir})
  file(COPY ${CASE_DIR}/${CASE}.xylo DESTINATION ${run_dir})
endif()
# A case about the native stack runs under the stack limit STACK_LIMIT
# names: a size in KiB (times STACK_SCALE), or "unlimited" (the hard limit
# where that is not allowed).
if(STACK_LIMIT STREQUAL "unlimited")
  # (a line break, not a semicolon, which would split the CMake list)
  set(command sh -c "ulimit -s unlimited 2>/dev/null || ulimit -s \"$(ulimit -H -s)\"\nexec \"$0\" \"$@\""
              ${command})
elseif(STACK_LIMIT)
  math(EXPR kib "${STACK_LIMIT} * ${STACK_SCALE}")
  set(command sh -c "ulimit -s ${kib} && exec \"$0\" \"$@\"" ${command})
endif()
execute_process(COMMAND ${command}
                WORKING_DIRECTORY ${run_dir}
                OUTPUT_FILE ${actual_out}
                ERROR_FILE ${actual_err}
                RESULT_VARIABLE status)

if(SCRATCH)
  file(REMOVE_RECURSE ${run_dir})
endif()

set(failures "")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual_out} ${CASE}.expected
                RESULT_VARIABLE differs)
if(differs)
  string(APPEND failures "standard output differs from ${CASE}.expected (see ${actual_out})\n")
endif()

if(EXISTS ${CASE_DIR}/${CASE}.stderr)
  if(status EQUAL 0)
    string(APPEND failures "the run succeeded but was expected to fail\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual_err} ${CASE}.stderr
                  RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "standard error differs from ${CASE}.stderr (see ${actual_err})\n")
  endif()
elseif(NOT status EQUAL 0)
  file(READ ${actual_err} error_text)
  string(APPEND failures "the run failed (${status}):\n${error_text}\n")
endif()

if(failures)
  message(FATAL_ERROR "${CASE}: ${failures}")
endif()
