# Pair posteriors and pictures beside a temperature report.
vellicor_golden(posterior_tsv              globins.fa  -t 1 --posterior /dev/stdout --posterior-min 0.9)
vellicor_golden(posterior_summary          one_pair_alignment.fa  -t 1 --posterior-summary /dev/stdout)
vellicor_golden(posterior_cold             one_pair_alignment.fa  -t 0.2 --posterior /dev/stdout --posterior-min 0)
vellicor_golden(posterior_in_kbest_mode    globins.fa  -k 2 --posterior p.tsv)
vellicor_golden(posterior_with_word        globins.fa  -t 1 --word 3 --posterior p.tsv)
vellicor_golden(posterior_many_pairs       -           -t 1 --all-vs-all -i globins.fa --plot p.png)
vellicor_golden(posterior_min_out_of_range globins.fa  -t 1 --posterior p.tsv --posterior-min 2)
vellicor_golden(posterior_unwritable       globins.fa  -t 1 --posterior /nonexistent/p.tsv)
vellicor_golden(plot_unknown_extension     globins.fa  -t 1 --plot picture.gif)
vellicor_golden(plot_unwritable            globins.fa  -t 1 --plot /nonexistent/p.png)
# --no-header: the rows alone, for sort and join.
vellicor_golden(posterior_no_header        one_pair_alignment.fa  -t 0.2 --posterior /dev/stdout --posterior-min 0.5 --no-header)
vellicor_golden(plot_scale_without_plot  globins.fa  -t 1 --plot-scale log)
