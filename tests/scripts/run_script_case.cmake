# Runs one script case: RUNNER (xylo-run), CASE (the file name without
# .xylo, run from its subject folder CASE_DIR so the source names in errors and backtraces
# are the bare file names) and OUT_DIR for the outputs. The byte comparisons
# go through files, as CMake strings would not keep every byte.
set(actual_out ${OUT_DIR}/${CASE}.out)
set(actual_err ${OUT_DIR}/${CASE}.err)
execute_process(COMMAND ${RUNNER} ${CASE}.xylo
                OUTPUT_FILE ${actual_out}
                ERROR_FILE ${actual_err}
                RESULT_VARIABLE status)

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
