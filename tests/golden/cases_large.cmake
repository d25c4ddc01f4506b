# Limits: a 100,000-residue sequence against a 300-residue one, in every mode
# and both orders, from files written at test time. Labelled "large" too.
foreach(order long_first short_first)
  if(order STREQUAL short_first)
    set(swap ON)
  else()
    set(swap OFF)
  endif()
  add_test(NAME golden.large_${order}_input
           COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${CMAKE_CURRENT_SOURCE_DIR}/input -DSWAP=${swap}
                   -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/large_${order}.fa
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/make_large_pair.cmake)
  set_tests_properties(golden.large_${order}_input PROPERTIES FIXTURES_SETUP large_${order}
                       LABELS "golden;large")
endforeach()

# vellicor_large(NAME ORDER arguments...)
function(vellicor_large name order)
  vellicor_golden(${name} - ${ARGN} -i ${CMAKE_CURRENT_BINARY_DIR}/large_${order}.fa)
  set_tests_properties(golden.${name} PROPERTIES FIXTURES_REQUIRED large_${order} LABELS "golden;large")
endfunction()

vellicor_large(large_temperature              long_first   -t 1)
vellicor_large(large_temperature_short_first  short_first  -t 1 -s pam250)
vellicor_large(large_word                     long_first   -t 1 --word 20)
vellicor_large(large_word_short_first         short_first  -t 2 --word 20 --minw 5)
vellicor_large(large_shuffle                  long_first   --shuffle 1)
vellicor_large(large_shuffle_short_first      short_first  --shuffle 1)
vellicor_large(large_entropy                  long_first   --entropy)
vellicor_large(large_kbest                    long_first   -k 10)
vellicor_large(large_kbest_short_first        short_first  -k 10)
