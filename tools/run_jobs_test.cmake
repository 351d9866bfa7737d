# tools/run_jobs.sh on this machine: two data generation runs as jobs of GNU
# parallel, two at a time, each with its own seed and file; a bad job count,
# and a second -each for cutechess-cli, are refused. Run by ctest as tools.run_jobs.
file(REMOVE_RECURSE ${WORK})

execute_process(COMMAND ${RUN_JOBS} datagen --out ${WORK} --jobs 2 --seed 40 --positions 100 --nodes 300
                        --datagen ${DATAGEN}
                RESULT_VARIABLE status OUTPUT_VARIABLE summary ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "run_jobs.sh datagen failed (${status}): ${errors}")
endif()
foreach(seed 40 41)
  file(SIZE ${WORK}/data-${seed}.bin size)
  math(EXPR rest "${size} % 36")
  if(size LESS 3600 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "data-${seed}.bin has ${size} bytes: not 100 or more records of 36 bytes")
  endif()
endforeach()
if(EXISTS ${WORK}/data-42.bin)
  message(FATAL_ERROR "two jobs asked for, a third run made")
endif()
if(NOT summary MATCHES "[0-9]+ positions in ")
  message(FATAL_ERROR "no summary line: ${summary}")
endif()

execute_process(COMMAND ${RUN_JOBS} datagen --out ${WORK} --jobs 0 --positions 10 --datagen ${DATAGEN}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "--jobs must be")
  message(FATAL_ERROR "--jobs 0 was not refused: ${status} ${errors}")
endif()

execute_process(COMMAND ${RUN_JOBS} match --out ${WORK} --jobs 1 --games 2 --first tarvok --second tarvok
                        --cutechess ${CMAKE_COMMAND} --extra "-each option.Threads=2"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "--extra may not hold -each")
  message(FATAL_ERROR "a second -each was not refused: ${status} ${errors}")
endif()
