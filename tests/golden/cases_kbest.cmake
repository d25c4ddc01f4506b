# K-best mode: running sums of the K best alignments sharing no aligned pair.
# The scores of the real pairs agree with Debian's EMBOSS matcher (gap open
# one higher there, as its opening includes the first extension).
vellicor_golden(kbest_related_1          hemoglobins.fa  -k 1)
vellicor_golden(kbest_related_10         hemoglobins.fa  -k 10)
vellicor_golden(kbest_related_100        hemoglobins.fa  -k 100)
vellicor_golden(kbest_unrelated_100      unrelated.fa    -k 100)
vellicor_golden(kbest_verbose            globins.fa      -k 10 -v)
vellicor_golden(kbest_pam250_open0       hemoglobins.fa  -k 100 -s pam250 --open 0 --ext 2)
vellicor_golden(kbest_blosum45           globins.fa      -k 100 -s blosum45 --open 10 --ext 2)
vellicor_golden(kbest_long_pair_100      -               -k 100 -i long_pair.fasta)
vellicor_golden(kbest_zero               globins.fa      -k 0)
# Fewer alignments than K: the engine runs out (4 <= 3 x 3 pairs), or K is
# refused before the run (10 > 3 x 3, and a K no table could hold).
vellicor_golden(kbest_few_pairs          few_pairs.fa    -k 3)
vellicor_golden(kbest_too_large          few_pairs.fa    -k 4)
vellicor_golden(kbest_above_pairs        few_pairs.fa    -k 10)
vellicor_golden(kbest_int_max            few_pairs.fa    -k 2147483647)
# Gaps that earn give alignments of gap runs alone, which use no pair: more
# alignments than pairs, each found again.
vellicor_golden(kbest_gaps_earn_beyond_pairs  one_pair.fa  -k 3 --open -1 --ext -1)
vellicor_golden(kbest_gaps_earn_cwc_cc        cwc_cc.fa    -k 7 --open -5 --ext -1)
# With gaps that earn, alignments share long gap runs and the K candidates
# kept can yield a better alignment after a worse one: 12, 2, 12, 12, 12.
vellicor_golden(kbest_gaps_earn_out_of_order  gap_runs_earn.fa  -k 5 --ext -1)
vellicor_golden(kbest_empty              empty.fa        -k 1)
vellicor_golden(kbest_empty_zero         empty.fa        -k 0)
vellicor_golden(kbest_single_record      single.fa       -k 1)
vellicor_golden(kbest_single_record_zero single.fa       -k 0 -v)
# Once lost the A-G alignment after the list had emptied and ended early.
vellicor_golden(kbest_emptied_list       cagg_cg.fa      -k 3 -s pam250 --open 0 --ext 2)
vellicor_golden(kbest_emptied_list_out   cagg_cg.fa      -k 4 -s pam250 --open 0 --ext 2)
# Penalties at the ends of int: huge ones keep gaps out; huge rewards make a
# score no int holds, refused rather than wrapped.
vellicor_golden(kbest_open_int_max       hemoglobins.fa  -k 10 --open 2147483647 --ext 2147483647)
vellicor_golden(kbest_open_int_min       hemoglobins.fa  -k 10 --open -2147483648 --ext -2147483648)
