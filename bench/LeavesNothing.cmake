# Runs a benchmark once with a temporary folder of its own and fails when the run leaves
# anything in it.
# Qt's own runtime folder goes elsewhere.
file(REMOVE_RECURSE "${WORK}" "${WORK}-runtime")
file(MAKE_DIRECTORY "${WORK}" "${WORK}-runtime")
file(CHMOD "${WORK}-runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}" "XDG_RUNTIME_DIR=${WORK}-runtime"
                        CORVINA_BENCH_RUNS=1 "${BENCH}"
                RESULT_VARIABLE result OUTPUT_QUIET)
file(GLOB_RECURSE left LIST_DIRECTORIES true "${WORK}/*")
file(REMOVE_RECURSE "${WORK}" "${WORK}-runtime")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${BENCH} failed: ${result}")
endif()
if(left)
  message(FATAL_ERROR "${BENCH} left behind: ${left}")
endif()
