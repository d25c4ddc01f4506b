#ifndef VELLICOR_KBEST_KBEST_ALIGNMENTS_H
#define VELLICOR_KBEST_KBEST_ALIGNMENTS_H

// The K best local alignments of two sequences that share no aligned pair of
// positions with one another, extracted best first in linear space (the SIM
// algorithm of Huang and Miller).
//
// Use: register K result slots with AddAlignment, slot 0 first, then call
// KBest once. Slot k receives the score of the (k+1)-th alignment and its
// record the alignment's columns. A later run needs fresh registrations.
//
// Scoring: rows run over `first`, columns over `second`; `open` and `ext` are
// subtracted, a run of L gaps costs open + L*ext; gap runs of both kinds may
// follow each other in either order, each paying its own opening. Any int
// penalties are exact (64-bit arithmetic); negative ones make gaps rewards,
// and an alignment may then hold no pair at all.
//
// Memory O(M + N + K + reported pairs), never an M x N table. The engine's
// records are released at the end of every KBest, also when it throws; the
// line vectors keep their storage for a later run. Not thread-safe: one
// object per thread.
//
// The engine is the steps of the algorithm over five parts, each with its
// own header: the run's inputs (run_inputs.h), the candidate list
// (candidate_list.h), the used pairs (used_pairs.h), the edit script and the
// record it writes (edit_script.h), the constrained alignment of a rectangle
// (constrained_alignment.h) and the forward and reverse sweeps over a region
// (region_sweep.h).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exceptions/exception_base.h"
#include "kbest/align_sequence.h"
#include "kbest/candidate_list.h"
#include "kbest/constrained_alignment.h"
#include "kbest/edit_script.h"
#include "kbest/region_sweep.h"
#include "kbest/run_inputs.h"
#include "kbest/used_pairs.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/score_out_of_range.h"
#include "seqtools/sequence.h"

class KBestAlignments {
 public:
  // The most slots one run accepts: each costs about 60 bytes between the
  // caller's table and the engine's candidate list.
  static constexpr long long maxCount = 1LL << 24;

  // For the caller, before it allocates `count` slots: throws ExceptionBase
  // with one line when the count is negative, above maxCount, or, when every
  // run of gaps costs something (ext >= 0 and open + ext > 0), larger than
  // |first| * |second| ("The number of alignments computed is too large",
  // the text the run itself would end with: then every alignment with a
  // positive score holds an aligned pair, and no pair is in two of them).
  // Gaps that cost nothing or earn make alignments of gap runs alone, which
  // use no pair, so there the bound does not hold. Returns normally otherwise.
  static void CheckCount(long long count, std::size_t firstLength, std::size_t secondLength, int open,
                         int ext);

  // Whether every run of gaps costs something: ext >= 0 and open + ext > 0.
  // Only then does each alignment of positive score hold an aligned pair,
  // and the alignments come best first.
  static bool GapsCost(int open, int ext) { return ext >= 0 && static_cast<long long>(open) + ext > 0; }

  KBestAlignments() = default;

  // Appends a slot; both objects must outlive the call to KBest. Several
  // slots may share one record: each alignment then overwrites it.
  void AddAlignment(int& slot, AlignSequence<AlignEntry>& record);

  // Runs with K = the number of registered slots and consumes the
  // registrations. K = 0 computes and writes nothing. Throws ExceptionBase
  // "The number of alignments computed is too large" when fewer than K
  // alignments exist (e.g. a sequence is empty): the slots of the alignments
  // reported before keep their scores, the others their old values. Throws
  // ExceptionBase for K above maxCount (before any work), std::bad_alloc
  // when memory runs out, and ScoreOutOfRange for a score an int cannot
  // hold, with the same effect on the slots.
  void KBest(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext);

  // The forward kernel: automatic takes the packed one whenever it fits the
  // run's inputs (RegionSweep::PackedFits); plain forces the reference
  // kernel. Both give the same scores and alignments.
  enum class Kernel { automatic, plain };
  void SetKernel(Kernel kernel) { kernelWanted = kernel; }

  // Whether the engine holds registrations or per-run records: never after
  // KBest has returned or thrown.
  bool HoldsRecords() const;

 private:
  struct ScoreAlign {
    int* score;
    AlignSequence<AlignEntry>* align;
  };

  // The steps, in calling order. Rows 1..M over the first sequence, columns
  // 1..N over the second.
  void SIM(long count);
  void big_pass(long capacity);
  // Rebuilds the alignment of `best`, avoiding used pairs, and returns its score.
  long diff(const Candidate& best);
  void display(long k, const Candidate& best);
  RegionSweep::Located locate(const Candidate& best);
  void small_pass(const Region& region, long capacity);

  void Prepare(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext,
               long count);
  void Release();

  std::vector<ScoreAlign> scoreAligns;
  Kernel kernelWanted = Kernel::automatic;
  RunInputs inputs;  // valid during SIM only
  CandidateList candidates;
  UsedPairs used;
  EditScript script;
  ConstrainedAlignment traceback;
  RegionSweep sweep;
};

#endif
