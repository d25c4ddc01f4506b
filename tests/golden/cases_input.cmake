# The pair reader end to end, through entropy mode (the mode that needs
# nothing but the letters).
vellicor_golden(input_stdin            globins.fa        --entropy)
vellicor_golden(input_file             -                 --entropy -i globins.fa)
vellicor_golden(input_file_verbose     -                 --entropy -v -i globins.fa)
vellicor_golden(input_lower_case       lower.fa          --entropy --verbose)
vellicor_golden(input_text_before      text_before.fa    --entropy -v)
vellicor_golden(input_third_record     three_records.fa  --entropy -v)
vellicor_golden(input_long_header      long_header.fa    --entropy -v)
vellicor_golden(input_crlf             crlf.fa           --entropy -v)
vellicor_golden(input_single_record    single.fa         --entropy -v)
vellicor_golden(input_empty            empty.fa          --entropy -v)
vellicor_golden(input_no_stdin         -                 --entropy)
vellicor_golden(input_header_options   lower.fa          --entropy -v -s pam250 --open 5 --ext 2)
