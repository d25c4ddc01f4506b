#ifndef VELLICOR_VELLICOR_PAIR_SOURCE_H
#define VELLICOR_VELLICOR_PAIR_SOURCE_H

// The records a run compares and the space of their pairs. Every run is one:
// a single pair is a pair space of one, all against all and query against
// target are larger ones. The records are read whole before any pair is
// computed.
//
// Names: a pair names each record by its id (the first word of its header).
// In a single-pair run a record without an id is "seq1" or "seq2" by its
// place in the pair (the text report has always named them so), in every
// writer alike; in a many-pairs run it is "seqN", N its number in its file.

#include <cstddef>
#include <istream>
#include <ostream>
#include <vector>

#include "exceptions/exception_base.h"
#include "seqio/record_reader.h"
#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/pair_space.h"

// An input that cannot make the pairs asked for: "vellicor: ..." and status 8.
class PairInputError : public ExceptionBase {
 public:
  explicit PairInputError(const std::string& text) : ExceptionBase("vellicor: " + text) {}
};

class PairSet {
 public:
  // One pair: `first` against `second`.
  static PairSet OnePair(SequenceRecord first, SequenceRecord second);
  // Pairs i < j of `records` (with `self` also i = j), row-major.
  static PairSet AllAgainstAll(std::vector<SequenceRecord> records, bool self);
  // Every query against every target, query-major.
  static PairSet QueryAgainstTarget(std::vector<SequenceRecord> queries, std::vector<SequenceRecord> targets);

  const PairSpace& Space() const { return space; }
  const SequenceRecord& Query(const PairPosition& pair) const { return queries[pair.query]; }
  const SequenceRecord& Target(const PairPosition& pair) const {
    return sameRecords ? queries[pair.target] : targets[pair.target];
  }
  // The pair as the writers name it.
  PairLabel Label(const PairPosition& pair) const {
    return {Query(pair).id, Target(pair).id, Query(pair).sequence, Target(pair).sequence};
  }
  // The number of target records, each met by every query of a search (0
  // for a single pair and for all against all, which search no database).
  std::size_t SearchedTargets() const {
    return single ? 0 : targets.size();
  }  // none kept for all against all
  // The database a query is searched against, for E-values: the targets, or
  // for all against all every record; its residues and its records.
  double DatabaseResidues() const;
  double DatabaseRecords() const {
    return static_cast<double>(sameRecords ? queries.size() : targets.size());
  }
  // A run of one pair: the text report's run.
  bool Single() const { return single; }

 private:
  PairSet(std::vector<SequenceRecord> queryRecords, std::vector<SequenceRecord> targetRecords, bool same,
          bool onePair, PairSpace pairs);

  std::vector<SequenceRecord> queries, targets;  // targets empty when they are the queries
  bool sameRecords, single;
  PairSpace space;
};

// The pairs `options` names, read from their files ("-": `in`).
// A single pair is the first two records of one input or the first record of
// each of two files: a record the input lacks is an empty sequence, input
// that is probably a mistake is warned about on `errors` (more records than
// are compared, none at all, a compared record without letters or with what
// look like nucleotides), and an invalid letter in a compared record ends
// the run with Alphabet::InvalidCharacter ("Invalid character '1' in
// protein"). Many pairs: every record is read; a record with an invalid
// letter or no letters stops the run (RecordReader::InvalidCharacter,
// PairInputError), or with --skip-bad-records is reported on `errors` and
// left out; too few records for the pairs asked for is a PairInputError;
// records that look like nucleotides are counted in one warning.
PairSet ReadPairSet(const Options& options, std::istream& in, std::ostream& errors);

// The E-values' multiplier: the stated database size, else the targets a
// query meets in a search (PairSet::SearchedTargets()); 0: no E-values.
double EvalueTargets(const Options& options, std::size_t searchedTargets);

#endif
