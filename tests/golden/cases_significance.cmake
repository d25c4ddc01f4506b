# --shuffles: how surprising the scores are, from seeded shuffles of the second sequence.
vellicor_golden(shuffles_text               globins.fa  -t 1 --shuffles 30)
# Fewer shuffles than a Gumbel fit needs are refused.
vellicor_golden(shuffles_one                globins.fa  -t 1 --shuffles 1)
vellicor_golden(shuffles_scan_tsv           globins.fa  -t 1,3 --shuffles 20 --format tsv)
vellicor_golden(shuffles_word               globins.fa  -t 2 --word 3 --shuffles 20)
vellicor_golden(shuffles_window_json        globins.fa  -t 1 --shuffles 20 --shuffle-window 30 --format json)
vellicor_golden(shuffles_evalue_targets     -           -t 1 --shuffles 20 --query globins.fa --target hemoglobins.fa)
vellicor_golden(shuffles_database_size      globins.fa  -t 1 --shuffles 20 --database-size 1000000)
vellicor_golden(shuffles_in_kbest_mode      globins.fa  -k 3 --shuffles 10)
vellicor_golden(shuffles_zero               globins.fa  -t 1 --shuffles 0)
vellicor_golden(shuffles_window_alone       globins.fa  -t 1 --shuffle-window 10)
# Statistics from the exact vellicors: every shuffle of a one-letter query's
# partner has the same Z, so no spread (sd 0, z nan, scale 0, p 1); at a high
# temperature the digits of p are the exact values', not the certified ones'.
vellicor_golden(shuffles_equal_null         one_letter_query.fa  -t 1 --shuffles 20)
vellicor_golden(shuffles_hot_exact_p        globins.fa  -t 1e9 --shuffles 50)
# A z-score over no spread (the optimal score, the same for every shuffle,
# where 0/0 gives a NaN the stream would write "-nan"): nan in text and TSV,
# null in JSON.
vellicor_golden(shuffles_no_spread_text     no_spread.fa  -t 1 --shuffles 20)
vellicor_golden(shuffles_no_spread_tsv      no_spread.fa  -t 1 --shuffles 20 --format tsv)
vellicor_golden(shuffles_no_spread_json     no_spread.fa  -t 1 --shuffles 20 --format json)
# A scan with shuffles in JSON: each temperature carries its own null summary.
vellicor_golden(shuffles_scan_json          globins.fa  -t 1,3 --shuffles 20 --format json)
