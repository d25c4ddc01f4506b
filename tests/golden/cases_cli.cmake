# The command line, the input reader and the error paths common to all modes.
vellicor_golden(help                 -  --help)
vellicor_golden(help_short           -  -h)
vellicor_golden(version              -  --version)
vellicor_golden(no_mode              globins.fa)
vellicor_golden(two_modes            globins.fa  -t 1 -k 5)
vellicor_golden(bad_temperature      globins.fa  -t warm)
vellicor_golden(missing_value        globins.fa  -k)
vellicor_golden(unknown_option       globins.fa  -t 1 --colour)
vellicor_golden(negative_kbest       globins.fa  -k -3)
vellicor_golden(negative_minw        globins.fa  -t 1 --word 3 --minw -1)
vellicor_golden(negative_word        globins.fa  -t 1 --word -2)
vellicor_golden(unknown_matrix       -           -t 1 -s nosuchmatrix)
vellicor_golden(matrix_file_name     -           -t 1 -s ../globins.fa)
vellicor_golden(matrix_capitals      -           -k 1 -s BLOSUM62)
vellicor_golden(input_missing        -           -t 1 -i no_such_file.fa)
vellicor_golden(input_directory      -           -t 1 -i .)
vellicor_golden(invalid_letter       invalid_letter.fa  -t 1)
vellicor_golden(invalid_letter_file  -           --entropy -i invalid_letter.fa)

# The matrix name is checked before any input is read: with a standard input
# that never closes, the run still ends at once with status 8.
add_test(NAME golden.unknown_matrix_open_stdin
         COMMAND bash -c "exec 3< <(exec sleep 60 >/dev/null 2>&1); writer=$!
                          timeout 20 \"$0\" -t 1 -s nosuchmatrix <&3; status=$?
                          kill $writer; test $status -eq 8" $<TARGET_FILE:vellicor>)
set_tests_properties(golden.unknown_matrix_open_stdin PROPERTIES LABELS golden TIMEOUT 30
                     PASS_REGULAR_EXPRESSION "^protein matrix nosuchmatrix not  valid\n$")
