# A report that cannot be written (a full disk) ends with one line and status 8, in every mode.
vellicor_golden_full_disk(full_disk_temperature   globins.fa  -t 1)
vellicor_golden_full_disk(full_disk_word          globins.fa  -t 1 --word 3)
vellicor_golden_full_disk(full_disk_verbose       globins.fa  -t 1 -v)
vellicor_golden_full_disk(full_disk_kbest         globins.fa  -k 3)
vellicor_golden_full_disk(full_disk_shuffle       globins.fa  --shuffle 1)
vellicor_golden_full_disk(full_disk_entropy       globins.fa  --entropy)
vellicor_golden_full_disk(full_disk_help          -           --help)
vellicor_golden_full_disk(full_disk_batch       -           -t 1 --all-vs-all -i few_pairs.fa)
