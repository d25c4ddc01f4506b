# Runs one end-to-end case: the built binary on a fixture, its standard
# output, standard error and exit status compared with the expected files.
#   -DBINARY_DIR=<dir holding vellicor> -DNAME=<case> -DINPUT=<file or ->
#   -DARGS=<arguments joined by |> -DINPUT_DIR=... -DEXPECTED_DIR=...
#   [-DOUTPUT=<file standard output goes to, e.g. /dev/full; then the
#   expected standard output is empty>]
# With the environment variable VELLICOR_GOLDEN_UPDATE=1 the expected files
# are written instead; read the diff before committing them.

string(REPLACE "|" ";" arguments "${ARGS}")
if(ARGS STREQUAL "")
  set(arguments "")
endif()
# Run through PATH so that argv[0] is plain "vellicor", as the usage texts show it.
set(ENV{PATH} "${BINARY_DIR}:$ENV{PATH}")
if(INPUT STREQUAL "-")
  set(stdin_file /dev/null)
else()
  set(stdin_file ${INPUT_DIR}/${INPUT})
endif()
if(DEFINED OUTPUT)
  set(output_to OUTPUT_FILE ${OUTPUT})
  set(actual_out "")
else()
  set(output_to OUTPUT_VARIABLE actual_out)
endif()
execute_process(COMMAND vellicor ${arguments}
                WORKING_DIRECTORY ${INPUT_DIR}
                INPUT_FILE ${stdin_file}
                ${output_to}
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status
                TIMEOUT 120)

set(expected ${EXPECTED_DIR}/${NAME})
if("$ENV{VELLICOR_GOLDEN_UPDATE}" STREQUAL "1")
  file(WRITE ${expected}.out "${actual_out}")
  file(WRITE ${expected}.err "${actual_err}")
  file(WRITE ${expected}.status "${actual_status}\n")
  message(STATUS "updated ${NAME}")
  return()
endif()

set(failed FALSE)
foreach(stream out err)
  if(NOT EXISTS ${expected}.${stream})
    message(SEND_ERROR "missing ${expected}.${stream}")
    set(failed TRUE)
    continue()
  endif()
  file(READ ${expected}.${stream} wanted)
  if(NOT actual_${stream} STREQUAL wanted)
    message(SEND_ERROR "${NAME}: standard ${stream} differs\n--- expected\n${wanted}--- actual\n${actual_${stream}}---")
    set(failed TRUE)
  endif()
endforeach()
file(READ ${expected}.status wanted_status)
string(STRIP "${wanted_status}" wanted_status)
if(NOT actual_status STREQUAL wanted_status)
  message(SEND_ERROR "${NAME}: exit status ${actual_status}, expected ${wanted_status}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "${NAME} failed: vellicor ${arguments} < ${stdin_file}")
endif()
