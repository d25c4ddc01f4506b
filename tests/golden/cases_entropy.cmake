# Entropy mode: the composition score of real pairs, and its sentinel.
vellicor_golden(entropy_globins        globins.fa        --entropy)
vellicor_golden(entropy_hemoglobins    hemoglobins.fa    --entropy)
vellicor_golden(entropy_unrelated      unrelated.fa      --entropy -v)
vellicor_golden(entropy_same_letters   same_composition.fa  --entropy)
