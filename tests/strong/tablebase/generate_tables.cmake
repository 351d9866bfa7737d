# Makes the three-piece tables afresh for the tests: -DTB=tarvok-tb -DDIR=where.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${TB} generate ${DIR} --pieces 3 --threads 2 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tarvok-tb generate failed: ${result}")
endif()
