# `make bench BENCH_ARGS=...` hands each argument to ztpix_bench as it is:
# a benchmark name copied from --benchmark_list_tests (with `->`, which the
# shell would take for a redirection) as the filter, and the examples of
# bench/README.md. The recipe's run line, printed by `make -n` with BUILD in a
# scratch directory, is run by the shell with a stand-in ztpix_bench that
# records its arguments one per line.
# Arguments: SOURCE_DIR (the Makefile's), WORK_DIR (scratch), MAKE, SHELL_PROGRAM.
cmake_minimum_required(VERSION 3.16)

set(build "${WORK_DIR}/build")
set(log "${WORK_DIR}/arguments.txt")
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${build}/bench/bench/ztpix_bench" "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '${log}'\n")
file(CHMOD "${build}/bench/bench/ztpix_bench" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(failures 0)
# BENCH_ARGS as the caller writes it, and the arguments ztpix_bench must get.
function(expect_arguments bench_args)
  set(expected "${ARGN}")
  execute_process(COMMAND "${MAKE}" -s -n -C "${SOURCE_DIR}" bench "BUILD=${build}" "BENCH_ARGS=${bench_args}"
                  OUTPUT_VARIABLE recipe RESULT_VARIABLE made)
  string(STRIP "${recipe}" recipe)
  string(REGEX REPLACE ".*\n" "" run_line "${recipe}")
  file(REMOVE "${log}")
  execute_process(COMMAND "${SHELL_PROGRAM}" -c "${run_line}" WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE ran
                  ERROR_VARIABLE ran_error)
  set(got "")
  if(EXISTS "${log}")
    file(STRINGS "${log}" got)
  endif()
  if(NOT made EQUAL 0 OR NOT ran EQUAL 0 OR NOT "${got}" STREQUAL "${expected}")
    message(SEND_ERROR "BENCH_ARGS='${bench_args}': run line `${run_line}` (${ran}${ran_error}) "
                       "gave the arguments [${got}], expected [${expected}]")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

set(name "Blit/template/NV12_1920x1080->RGBA8888_1280x720/bilinear/real_time")
expect_arguments("--benchmark_filter=${name}" "--benchmark_filter=${name}")
expect_arguments("--benchmark_filter=^Blit/" "--benchmark_filter=^Blit/")
expect_arguments("--benchmark_min_time=0.01" "--benchmark_min_time=0.01")
expect_arguments("--benchmark_filter=${name} --benchmark_min_time=0.01" "--benchmark_filter=${name}"
                 "--benchmark_min_time=0.01")
expect_arguments("--benchmark_filter=Draw/*" "--benchmark_filter=Draw/*")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} BENCH_ARGS cases failed")
endif()
