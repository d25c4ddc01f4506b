# BLAST's tabular layouts from the optimal alignment (temperature mode), and
# --columns picking the columns of tsv, blast6 and blast7 by TSV or BLAST name.
vellicor_golden(blast6_search              -  -t 1 -q --query hemoglobins.fa --target globins.fa --format blast6)
vellicor_golden(blast7_search              -  -t 1 -q --query hemoglobins.fa --target globins.fa --format blast7)
# A query whose every hit --evalue cuts still has its block ("# 0 hits found", no fields line).
vellicor_golden(blast7_query_without_hits  -  -t 1 -q --query hemoglobins.fa --target globins.fa --format blast7 --evalue 1e-50)
vellicor_golden(blast7_all_vs_all          -  -t 1 -q --all-vs-all -i few_pairs.fa --format blast7 --threads 2)
# With --shuffles the E-values are the shuffles'.
vellicor_golden(blast6_shuffles            -  -t 1 -q --shuffles 20 --query hemoglobins.fa --target globins.fa --format blast6)
vellicor_golden(columns_tsv                -  -t 1 -q --query hemoglobins.fa --target globins.fa --columns "query target evalue score pident cigar")
vellicor_golden(columns_blast6             -  -t 1 -q --query hemoglobins.fa --target globins.fa --format blast6 --columns qseqid,sseqid,evalue,bitscore,qlen,slen,score,nident,positive,gaps)
vellicor_golden(columns_kbest_tsv          -  -k 2 -q --query hemoglobins.fa --target globins.fa --columns qseqid,sseqid,rank,score,qstart,qend,sstart,send,cigar)
vellicor_golden(columns_single_pair        globins.fa  -t 1 --format blast6 --columns qseqid,sseqid,pident,length,mismatch,gapopen,qstart,qend,sstart,send)
vellicor_golden(columns_unknown            -  -t 1 -q --query hemoglobins.fa --target globins.fa --columns query,bitscores)
vellicor_golden(columns_not_applicable     -  -t 1 -q --query hemoglobins.fa --target globins.fa --columns query,shuffles)
vellicor_golden(columns_json               -  -t 1 -q --query hemoglobins.fa --target globins.fa --format json --columns query)
vellicor_golden(columns_empty              -  -t 1 -q --query hemoglobins.fa --target globins.fa --columns ",")
vellicor_golden(blast6_kbest               -  -k 2 -q --query hemoglobins.fa --target globins.fa --format blast6)
vellicor_golden(blast6_single_pair         globins.fa  -t 1 --format blast6)
vellicor_golden(blast6_word                -  -t 1 -w 3 -q --query hemoglobins.fa --target globins.fa --format blast6)
# A scan repeats BLAST's columns at every temperature: refused, unless --columns asks for the temperatures.
vellicor_golden(blast6_scan                -  -t 1,2 -q --query hemoglobins.fa --target globins.fa --format blast6)
vellicor_golden(blast6_scan_columns        -  -t 1,2 -q --query hemoglobins.fa --target globins.fa --format blast6 --columns qseqid,sseqid,temperature,vellicor,evalue)
