# Every limit of an option's value, the last value accepted beside the first
# refused.
vellicor_golden(limit_t_range_count_2            globins.fa    -t 1:2:2)
vellicor_golden(limit_t_range_count_1            globins.fa    -t 1:2:1)
vellicor_golden(limit_t_range_count_10001        globins.fa    -t 1:2:10001)
vellicor_golden(limit_database_size_1            one_pair.fa   -t 1 --shuffles 2 --database-size 1)
vellicor_golden(limit_database_size_half         one_pair.fa   -t 1 --shuffles 2 --database-size 0.5)
vellicor_golden(limit_shuffles_1000000           one_pair.fa   -t 1 --shuffles 1000000)
vellicor_golden(limit_shuffles_1000001           one_pair.fa   -t 1 --shuffles 1000001)
vellicor_golden(limit_shard_one_pair_1_of_1      one_pair.fa   -t 1 --shard 1/1)
vellicor_golden(limit_shard_one_pair_1_of_2      one_pair.fa   -t 1 --shard 1/2)
vellicor_golden(limit_shard_all_one_pair_2_of_2  -             -t 1 --all-vs-all -i one_pair.fa --shard 2/2)
vellicor_golden(limit_shard_all_one_pair_2_of_1  -             -t 1 --all-vs-all -i one_pair.fa --shard 2/1)
