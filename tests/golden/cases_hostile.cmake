# Cases from fuzzing: each pins an input that once went wrong, or one the fuzz
# targets cannot reach in-process (see fuzz/README.md).
# TCLAP's "--" ignores every later argument; the fuzz target drops it, since
# the flag outlives the parse.
vellicor_golden(hostile_ignore_rest_after_mode   globins.fa  -t 1 -- -v)
vellicor_golden(hostile_ignore_rest_before_mode  globins.fa  -- -t 1)
