# Shard boundaries at the documented cell bounds: five records of ten
# residues make ten pairs of 100 cells, so of four shards (bounds 250, 500,
# 750 cells) shard 2 begins at the 4th pair (r1, r5), shard 3 exactly at the
# 6th (r2, r4), shard 4 at the 9th (r3, r5).
vellicor_golden(shard_equal_lengths_1_of_4  -  -t 1 --all-vs-all -i equal_lengths.fa --shard 1/4)
vellicor_golden(shard_equal_lengths_2_of_4  -  -t 1 --all-vs-all -i equal_lengths.fa --shard 2/4)
vellicor_golden(shard_equal_lengths_3_of_4  -  -t 1 --all-vs-all -i equal_lengths.fa --shard 3/4)
vellicor_golden(shard_equal_lengths_4_of_4  -  -t 1 --all-vs-all -i equal_lengths.fa --shard 4/4)
