# cmake -DPYTHON=python3 -DGENERATOR=make_catalogue.py -DCOMMITTED=catalogue.inc
#       -DOUTPUT=build/catalogue.inc -P check_catalogue.cmake
# Fails when the committed catalogue.inc is not what the generator writes now.
execute_process(COMMAND ${PYTHON} ${GENERATOR} --output ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_catalogue.py failed (status ${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from the generator's output ${OUTPUT}: "
                      "rerun make_catalogue.py and commit its output")
endif()
