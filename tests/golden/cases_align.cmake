# --align: the alignments behind the scores, after today's rows.
vellicor_golden(align_globins               globins.fa          -t 1 --align)
vellicor_golden(align_gaps_both_sequences   hemoglobins.fa      -t 1 --align --open 4 --ext 1)
vellicor_golden(align_exactly_60_columns    exactly_60.fa       -t 1 --align)
vellicor_golden(align_one_pair              one_pair_alignment.fa -t 1 --align)
vellicor_golden(align_thousands             long_related.fa     -t 1 --align)
vellicor_golden(align_no_pair_scores        no_positive_pair.fa -t 1 --align -s identity)
vellicor_golden(align_kbest                 globins.fa          -k 4 --align)
vellicor_golden(align_kbest_tsv             globins.fa          -k 3 --align --format tsv)
vellicor_golden(align_temperature_json      globins.fa          -t 1 --align --format json)
vellicor_golden(align_kbest_json            globins.fa          -k 2 --align --format json)
vellicor_golden(align_batch_tsv             -                   -t 1 --align --all-vs-all -i hemoglobins.fa)
vellicor_golden(align_with_word             globins.fa          -t 1 --word 3 --align)
vellicor_golden(align_in_shuffle_mode       globins.fa          --shuffle 1 --align)
# Names in the blocks are cut at 20 characters; TSV and JSON keep the ids whole.
vellicor_golden(align_long_ids             long_ids.fa         -t 1 --align)
vellicor_golden(align_long_ids_tsv         long_ids.fa         -t 1 --align --format tsv)
# A residue that is the letter '-' would read as a gap: an alignment through
# one is refused, in every format; '-' letters outside the alignment are shown
# nowhere and refused nowhere.
vellicor_golden(align_gap_letter           gap_letter.fa       -t 1 --align)
vellicor_golden(align_gap_letter_kbest     gap_letter.fa       -k 2 --align)
vellicor_golden(align_gap_letter_json      gap_letter.fa       -t 1 --align --format json)
vellicor_golden(align_gap_letter_outside   gap_letter_outside.fa -t 1 --align)
vellicor_golden(score_gap_letter_no_align  gap_letter.fa       -t 1)
