#include "vellicor/composition.h"
#include "vellicor/modes.h"
#include "vellicor/report.h"

void RunEntropyMode(const RunInput& run, std::ostream& out) {
  WriteEntropyResult(out, EntropyScore(run.first, run.second));
}
