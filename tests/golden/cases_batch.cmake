# Many pairs per run: the formats, and the inputs that cannot make the pairs asked for.
vellicor_golden(batch_all_vs_all_tsv        -  -t 1 --all-vs-all -i few_pairs.fa)
vellicor_golden(batch_self                  -  -t 1 --all-vs-all --self -i globins.fa)
vellicor_golden(batch_query_target_kbest    -  -k 2 --query globins.fa --target few_pairs.fa)
vellicor_golden(batch_entropy_json          -  --entropy --all-vs-all -i few_pairs.fa --format json)
vellicor_golden(batch_word_tsv              -  -t 2 --word 3 --all-vs-all -i few_pairs.fa)
vellicor_golden(batch_single_pair_tsv       globins.fa  -t 1 --format tsv)
vellicor_golden(batch_single_pair_json      globins.fa  -k 3 --format json)
vellicor_golden(batch_stdin                 few_pairs.fa  --shuffle 1 --all-vs-all -i -)
vellicor_golden(batch_bad_record            -  -t 1 --all-vs-all -i bad_record.fa)
vellicor_golden(batch_bad_record_skipped    -  -t 1 --all-vs-all -i bad_record.fa --skip-bad-records)
vellicor_golden(batch_empty_record          -  -t 1 --all-vs-all -i empty_record.fa)
vellicor_golden(batch_empty_record_skipped  -  -t 1 --all-vs-all -i empty_record.fa --skip-bad-records)
vellicor_golden(batch_one_record            -  -t 1 --all-vs-all -i single.fa)
vellicor_golden(batch_missing_file          -  -t 1 --query nosuchfile.fa --target globins.fa)
vellicor_golden(batch_pair_fails_json       -  -t 1e-9 --all-vs-all -i few_pairs.fa --format json)
vellicor_golden(batch_too_few_alignments    -  -k 1000 --all-vs-all -i few_pairs.fa)
vellicor_golden(batch_weights_out_of_range  -  -t 0 --all-vs-all -i few_pairs.fa)
vellicor_golden(batch_self_without_all      -  -t 1 --self -i few_pairs.fa)
vellicor_golden(batch_query_without_target  -  -t 1 --query globins.fa)
vellicor_golden(batch_bad_shard             -  -t 1 --all-vs-all -i few_pairs.fa --shard 3/2)
vellicor_golden(batch_zero_threads          -  -t 1 --all-vs-all -i few_pairs.fa --threads 0)
vellicor_golden(batch_bad_format            -  -t 1 --all-vs-all -i few_pairs.fa --format xml)
# One record against itself with shuffles: a row of null figures, no E-values
# (all against all knows no targets per query).
vellicor_golden(batch_self_one_record_shuffles  -  -t 1 --all-vs-all --self -i single.fa --shuffles 20)
# A single pair whose second record is empty still has its row.
vellicor_golden(batch_single_pair_tsv_empty_second  empty_second.fa  -t 1 --format tsv)
# A single pair is a pair space of one: every format warns about its input
# and names a record without an id as the text report does (seq1, seq2); a
# many-pairs run names one by its number in its file.
vellicor_golden(single_pair_tsv_warnings    three_records.fa  -t 1 --format tsv)
vellicor_golden(single_pair_json_warnings   nucleotides.fa    -t 1 --format json)
vellicor_golden(single_pair_tsv_no_ids      no_ids.fa   -t 1 --format tsv)
vellicor_golden(single_pair_text_no_ids     no_ids.fa   -t 1 --align)
vellicor_golden(single_pair_tsv_one_record  single.fa   -t 1 --format tsv)
vellicor_golden(single_pair_tsv_bad_letter  invalid_letter.fa  -t 1 --format tsv)
vellicor_golden(batch_no_ids                -  -k 1 --all-vs-all -i no_ids.fa)
# Only the compared records must be valid: the rest of the input is counted.
vellicor_golden(single_pair_bad_third_record  bad_third_record.fa  -t 1 --format tsv)
# --no-header: the TSV rows without the column line; JSON and text are as they were.
vellicor_golden(batch_tsv_no_header      globins.fa  -t 1,2 --all-vs-all --self --no-header)
vellicor_golden(batch_json_no_header     globins.fa  -k 1 --all-vs-all --format json --no-header)
# E-values and bits without shuffles: from the table (the defaults), fitted
# to the run's own 780 pairs (penalties the table does not hold), or none
# (too few pairs to fit: nan, and a message).
vellicor_golden(search_statistics_table       -  -t 1 --query globins.fa --target hemoglobins.fa)
vellicor_golden(search_statistics_scan_json   -  -t 0.5,1,20 --query globins.fa --target hemoglobins.fa --format json)
vellicor_golden(search_statistics_fit         -  -t 1 --open 9 --ext 2 -v --all-vs-all -i random40.fa)
vellicor_golden(search_statistics_none        -  -t 1 --open 9 --ext 2 --query globins.fa --target hemoglobins.fa)
vellicor_golden(search_statistics_shuffles    -  -t 1 --shuffles 20 --query globins.fa --target hemoglobins.fa)
vellicor_golden(search_statistics_database    -  -t 1 --database-size 1000000 --query globins.fa --target hemoglobins.fa)
# A scan with shuffles: each temperature's row its own E-value columns.
vellicor_golden(search_statistics_scan_shuffles -  -t 1,20 --shuffles 20 --query globins.fa --target hemoglobins.fa)
vellicor_golden(search_statistics_shuffles_json -  -t 1 --shuffles 20 --query globins.fa --target hemoglobins.fa --format json)
# A sorted run's shard ends between queries: the statistics count the pairs
# that shard computes (9 of all against all's 15 here; 8 cut at half the cells).
vellicor_golden(search_statistics_shard_pairs   -  -t 50 --all-vs-all -i six_globins.fa --sort evalue --shard 1/2)
# Half of the 780 pairs the fit above takes are too few to fit: a shard has none.
vellicor_golden(search_statistics_shard_no_fit  -  -t 1 --open 9 --ext 2 -v --all-vs-all -i random40.fa --shard 1/2)
# The hit list: each query's hits sorted by E-value, then score, then target
# (k-best and entropy by score alone), cut by --evalue and --max-hits; --sort
# none keeps target order; all against all keeps pair order unless asked.
vellicor_golden(hits_sorted_by_evalue       -  -t 1 --shuffles 20 --query hemoglobins.fa --target globins.fa)
vellicor_golden(hits_evalue_cut             -  -t 1 --shuffles 20 --query hemoglobins.fa --target globins.fa --evalue 1e-20)
vellicor_golden(hits_max_hits               -  -t 1 --query hemoglobins.fa --target few_pairs.fa --max-hits 1)
vellicor_golden(hits_max_hits_unsorted      -  -k 2 --query hemoglobins.fa --target few_pairs.fa --max-hits 2 --sort none)
vellicor_golden(hits_all_vs_all_sorted      -  --entropy --all-vs-all -i six_globins.fa --sort evalue --max-hits 2)
vellicor_golden(hits_bad_max_hits           -  -t 1 --query hemoglobins.fa --target globins.fa --max-hits 0)
vellicor_golden(hits_bad_evalue             -  -t 1 --query hemoglobins.fa --target globins.fa --evalue -1)
vellicor_golden(hits_bad_sort               -  -t 1 --query hemoglobins.fa --target globins.fa --sort score)
# Many pairs warn about input that looks like nucleotides too, once per file.
vellicor_golden(batch_nucleotides_warning   -  --entropy --all-vs-all -i nucleotides.fa)
