# Shuffle mode: the vellicor and optimal score after the fixed-seed shuffle.
vellicor_golden(shuffle_globins              globins.fa      --shuffle 1)
vellicor_golden(shuffle_verbose              globins.fa      --shuffle 2 -v)
vellicor_golden(shuffle_pam250               hemoglobins.fa  --shuffle 0.5 -s pam250 --open 8 --ext 2)
vellicor_golden(shuffle_unrelated            unrelated.fa    --shuffle 1)
vellicor_golden(shuffle_word_ignored         globins.fa      --shuffle 1 --word 3)
vellicor_golden(shuffle_zero                 globins.fa      --shuffle 0)
vellicor_golden(shuffle_single_record        single.fa       --shuffle 1)
