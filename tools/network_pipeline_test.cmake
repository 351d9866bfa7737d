# The network's pipeline in small: tarvok-datagen writes a few hundred
# positions, tarvok-train trains on them twice with the same seed, once with
# its AVX2 loops and once without, and must write the same network file of the
# size the engine embeds, which the engine then plays with; bad arguments
# are refused. Run by ctest as network.pipeline.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${DATAGEN} --out ${WORK}/data.bin --seed 3 --nodes 300 --positions 300 --hand
                RESULT_VARIABLE status ERROR_VARIABLE progress)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tarvok-datagen failed (${status}): ${progress}")
endif()
file(SIZE ${WORK}/data.bin size)
math(EXPR records "${size} / 36")
math(EXPR rest "${size} % 36")
if(records LESS 300 OR NOT rest EQUAL 0)
  message(FATAL_ERROR "tarvok-datagen wrote ${size} bytes: not 300 or more records of 36 bytes")
endif()
if(NOT progress MATCHES "positions, [0-9]+/s, [0-9]+ games")
  message(FATAL_ERROR "no progress line from tarvok-datagen: ${progress}")
endif()

# The second run without AVX2: the network must be the same to the bit.
foreach(run 1 2)
  set(isa "")
  if(run EQUAL 2)
    set(isa --no-avx2)
  endif()
  execute_process(COMMAND ${TRAIN} --out ${WORK}/net${run}.tvn --epochs 2 --batch 32 --validation 0.1
                          --threads 2 --seed 9 ${isa} ${WORK}/data.bin
                  RESULT_VARIABLE status ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tarvok-train failed (${status}): ${log}")
  endif()
endforeach()
if(NOT log MATCHES "epoch 2: training loss [0-9.]+, validation loss [0-9.]+")
  message(FATAL_ERROR "tarvok-train printed no validation loss for every epoch: ${log}")
endif()
# The engine plays with the network written, and with one trained from the
# network it embeds (the start of a fine-tuning).
execute_process(COMMAND ${TRAIN} --out ${WORK}/tuned.tvn --epochs 1 --batch 32 --validation 0.1 --threads 2
                        --seed 9 --init ${EMBEDDED} ${WORK}/data.bin
                RESULT_VARIABLE status ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tarvok-train --init failed (${status}): ${log}")
endif()
foreach(net net1 tuned)
  file(WRITE ${WORK}/${net}.uci "uci\nsetoption name EvalFile value ${WORK}/${net}.tvn\nsetoption name Style value strong\n"
             "position startpos\ngo depth 3\nquit\n")
  execute_process(COMMAND ${ENGINE} INPUT_FILE ${WORK}/${net}.uci OUTPUT_VARIABLE answer RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR answer MATCHES "error" OR NOT answer MATCHES "bestmove")
    message(FATAL_ERROR "the engine did not play with ${net}.tvn (${status}): ${answer}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/net1.tvn ${WORK}/net2.tvn RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two trainings with the same seed, one without AVX2, wrote different networks")
endif()

execute_process(COMMAND ${DATAGEN} --seed 3 RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "tarvok-datagen without --out ended with ${status}, not 2")
endif()
execute_process(COMMAND ${TRAIN} --out ${WORK}/x.tvn ${WORK}/missing.bin RESULT_VARIABLE status ERROR_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "tarvok-train accepted a missing data file")
endif()
