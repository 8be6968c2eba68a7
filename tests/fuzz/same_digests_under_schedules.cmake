# Runs the output digest tool (TOOL) over INPUTS inputs under the runtime's
# default, reverse and shuffled schedules and fails unless every run prints
# the same digests: a work item that reads what another one writes, in any
# exported operation, changes some of them.
#   cmake -DTOOL=... -DINPUTS=... -P same_digests_under_schedules.cmake
foreach(schedule default reverse shuffle)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ZT_SCHEDULE=${schedule} ${TOOL} --inputs ${INPUTS} --per-input
    OUTPUT_VARIABLE out_${schedule} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the digest tool failed under ZT_SCHEDULE=${schedule}: ${status}")
  endif()
endforeach()
string(REPLACE "\n" ";" default_lines "${out_default}")
foreach(schedule reverse shuffle)
  if(NOT out_${schedule} STREQUAL out_default)
    string(REPLACE "\n" ";" lines "${out_${schedule}}")
    foreach(line IN LISTS default_lines)
      list(POP_FRONT lines other)
      if(NOT line STREQUAL other)
        message(FATAL_ERROR "different bytes under ZT_SCHEDULE=${schedule}:\n  default: ${line}\n  ${schedule}: ${other}\n"
          "(ZT_FUZZ_TRACE=1 ${TOOL} --only K prints the calls of input K)")
      endif()
    endforeach()
  endif()
endforeach()
message(STATUS "the same digests under every schedule")
