// Prints what the SIMD kernels run on this machine: the processor's model
// name, the instruction-set targets the program detects, and for each kernel
// family the builds this processor runs (best first) and the one a run
// dispatches to, so that a figure in bench/README can name its target. Not a
// Google Benchmark; run it by hand:
//
//   build/release/bench/dispatch_report
//
// Every family runs the first build of its list (SimdBest in
// align/internal/simd_targets.h); SmithWaterman and the word kernels take
// their scalar kernels instead where that first build is the one-lane
// portable HWY_SCALAR.

#include <hwy/targets.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "align/internal/simd_targets.h"
#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "align/word/word_align.h"

namespace {

std::string ModelName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown (no /proc/cpuinfo model name)";
}

void Family(const char* name, const std::vector<SimdTarget>& builds, bool scalarKernelBelowLanes) {
  std::cout << name << ": builds";
  for (const SimdTarget& build : builds) std::cout << ' ' << build.name;
  std::cout << "; dispatched: ";
  if (scalarKernelBelowLanes && builds.front().id == HWY_SCALAR)
    std::cout << "the scalar kernel\n";
  else
    std::cout << builds.front().name << '\n';
}

}  // namespace

int main() {
  std::cout << "processor: " << ModelName() << '\n';
  std::cout << "targets detected:";
  const std::int64_t detected = ProcessorSimdTargets();
  for (int shift = 0; shift < 63; ++shift)
    if ((detected & (std::int64_t{1} << shift)) != 0)
      std::cout << ' ' << hwy::TargetName(std::int64_t{1} << shift);
  std::cout << '\n';
  Family("SmithWaterman (optimal score)", SmithWatermanTargets(), true);
  Family("SwPartitionFunctionCertified (sweep)", PartitionSweepTargets(), false);
  Family("SwPartitionFunctionExact", PartitionExactTargets(), false);
  Family("WordAlign / WordAlignZCertified (--word)", WordTargets(), true);
  return 0;
}
