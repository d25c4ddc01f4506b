/*
 * Reads the sequences of a run and arranges them as a PairSet: one pair, all records against each
 * other, or queries against targets. ReadPairSet chooses the path from the options; a single pair
 * goes through ReadCompared, which validates only the compared records and warns about doubtful
 * input, while the many-pairs modes go through ReadRecords, which checks every record. The PairSet
 * factories then derive the PairSpace from the sequence lengths before the records are moved into
 * the set. Input that leaves nothing to compare in a many-pairs mode ends in a PairInputError.
 */
#include "vellicor/pair_source.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "seqio/input_source.h"
#include "seqtools/alphabet.h"

namespace {

// Keeps the order of the records, so an index into the lengths is also an index into the records.
std::vector<std::size_t> Lengths(const std::vector<SequenceRecord>& records) {
  std::vector<std::size_t> lengths;
  lengths.reserve(records.size());
  for (const SequenceRecord& record : records) lengths.push_back(record.sequence.Length());
  return lengths;
}

// A many-pairs record without an id is named by its number in its file.
std::vector<SequenceRecord> NamedByNumber(std::vector<SequenceRecord> records) {
  // The number counts the file's records and not the kept ones: if record 2 was left out, a
  // nameless third record is still seq3.
  for (SequenceRecord& record : records)
    if (record.id.empty()) record.id = "seq" + std::to_string(record.number);
  return records;
}

// The first `used` records (1 or 2) of the input `name` ("-": `in`), each
// an empty record when the input lacks it, and the warnings about input that
// is probably a mistake, from the reader's counts over the whole input.
std::vector<SequenceRecord> ReadCompared(const std::string& name, std::istream& in, std::size_t used,
                                         std::ostream& errors) {
  InputSource source(name, in);
  const std::string shown = ShownName(name);
  // Only the compared records must be valid: the rest are only counted.
  bool counting = false;
  // The handler sees counting by reference: while it is false a bad letter is thrown, and once it
  // is true the handler returns and the reader goes on past the record.
  RecordReader reader(source.Stream(), shown, [&](const RecordReader::InvalidCharacter& error) {
    if (!counting) throw error;
  });
  std::vector<SequenceRecord> compared(used);
  try {
    for (SequenceRecord& record : compared)
      if (!reader.Next(record)) break;
  } catch (const RecordReader::InvalidCharacter& error) {
    // A single pair's refused letter is named as the text report always named it.
    throw Alphabet::InvalidCharacter(error.character, proteinAlphabet);
  }
  // Must come after the compared records are read and before the rest, or a bad letter would be
  // handled by the wrong rule.
  counting = true;
  // Reads to the end only to complete the reader's counts; the records themselves are dropped.
  for (SequenceRecord rest; reader.Next(rest);) {
  }

  const RecordCounts& counts = reader.Counts();
  // Writes the common start of a warning and returns the stream, so each caller appends its text
  // and ends the line.
  const auto warn = [&]() -> std::ostream& { return errors << "vellicor: warning: " << shown; };
  if (counts.records > used) {
    warn() << " holds " << counts.records << " records; only the "
           << (used == 2 ? "first two are" : "first is") << " compared (see --all-vs-all)" << std::endl;
  } else if (counts.records == 0) {
    warn() << (counts.sawText ? ": no FASTA header found" : " holds no records") << std::endl;
  } else if (counts.records < used) {
    // Reached only with used 2 and one record, since zero records are handled above.
    warn() << " holds 1 record; the second sequence is empty" << std::endl;
  }
  // Stops at the records that exist, so a missing second record is not also reported as having no
  // letters. With used 2 and 5 records, k runs over 0 and 1.
  for (std::size_t k = 0; k < std::min(counts.records, used); ++k) {
    if (compared[k].sequence.Length() == 0) {
      warn() << " record " << k + 1 << " has no letters" << std::endl;
    } else if (LooksLikeNucleotides(compared[k].sequence)) {
      warn() << " record " << k + 1 << " looks like nucleotides; the program compares proteins" << std::endl;
    }
  }
  return compared;
}

PairSet ReadSinglePair(const Options& options, std::istream& in, std::ostream& errors) {
  std::vector<SequenceRecord> pair;
  // With two files each supplies its first record, and the warnings are given per file; otherwise
  // both records come from one input.
  if (options.files.size() == 2) {
    for (const std::string& file : options.files)
      pair.push_back(std::move(ReadCompared(file, in, 1, errors)[0]));
  } else {
    pair = ReadCompared(options.Input(), in, 2, errors);
  }
  // Named by place in the pair, not by number in the file: with two files both records are the
  // first of theirs.
  if (pair[0].id.empty()) pair[0].id = "seq1";
  if (pair[1].id.empty()) pair[1].id = "seq2";
  return PairSet::OnePair(std::move(pair[0]), std::move(pair[1]));
}

// Every record of the input `name` ("-": `in`). A record with an invalid
// letter or no letters stops the run, or with `skipBad` is reported on
// `errors` and left out. Records that look like nucleotides get one warning.
std::vector<SequenceRecord> ReadRecords(const std::string& name, std::istream& in, bool skipBad,
                                        std::ostream& errors) {
  InputSource source(name, in);
  // Stays empty without skipBad, and the reader then throws at an invalid letter.
  RecordReader::SkipHandler onSkipped;
  if (skipBad) onSkipped = [&](const RecordReader::InvalidCharacter& error) { errors << error; };
  RecordReader reader(source.Stream(), ShownName(name), onSkipped);
  std::vector<SequenceRecord> records;
  SequenceRecord record;
  while (reader.Next(record)) {
    // The reader hands over a record without letters like any other, so it is refused here, with
    // the same text for the exception and the report.
    if (record.sequence.Length() == 0) {
      std::ostringstream text;
      text << ShownName(name) << " record " << record.number << " (" << record.id << "), line "
           << record.headerLine << ": no letters";
      if (!skipBad) throw PairInputError(text.str());
      errors << "vellicor: " << text.str() << std::endl;
      continue;
    }
    records.push_back(std::move(record));
  }
  // Given once after the loop, when the count covers the whole input.
  if (const std::size_t nucleotides = reader.Counts().nucleotideLooking)
    errors << "vellicor: warning: " << ShownName(name) << ": " << nucleotides
           << (nucleotides == 1 ? " record looks" : " records look")
           << " like nucleotides; the program compares proteins" << std::endl;
  return NamedByNumber(std::move(records));
}
}  // namespace

PairSet::PairSet(std::vector<SequenceRecord> queryRecords, std::vector<SequenceRecord> targetRecords,
                 bool same, bool onePair, PairSpace pairs)
    : queries(std::move(queryRecords)),
      targets(std::move(targetRecords)),
      sameRecords(same),
      single(onePair),
      space(std::move(pairs)) {}

PairSet PairSet::OnePair(SequenceRecord first, SequenceRecord second) {
  std::vector<SequenceRecord> queries, targets;
  queries.push_back(std::move(first));
  targets.push_back(std::move(second));
  // The lengths must be taken before the records are moved in the next statement; afterwards the
  // vectors are empty and the space would describe no pairs.
  PairSpace space = PairSpace::QueryAgainstTarget(Lengths(queries), Lengths(targets));
  return PairSet(std::move(queries), std::move(targets), false, true, std::move(space));
}

// The records are stored once, as queries, and targets stays empty; sameRecords tells the methods
// that queries serves both sides.
PairSet PairSet::AllAgainstAll(std::vector<SequenceRecord> records, bool self) {
  PairSpace space = PairSpace::AllAgainstAll(Lengths(records), self);
  return PairSet(std::move(records), {}, true, false, std::move(space));
}

PairSet PairSet::QueryAgainstTarget(std::vector<SequenceRecord> queries,
                                    std::vector<SequenceRecord> targets) {
  PairSpace space = PairSpace::QueryAgainstTarget(Lengths(queries), Lengths(targets));
  return PairSet(std::move(queries), std::move(targets), false, false, std::move(space));
}

PairSet ReadPairSet(const Options& options, std::istream& in, std::ostream& errors) {
  if (!options.Batch()) return ReadSinglePair(options, in, errors);
  const bool allVsAll = options.allVsAll;
  const std::string queryName = allVsAll ? options.Input() : options.query;
  // Standard input can be read only once, so the second reader would find it already at its end.
  if (!allVsAll && options.query == "-" && options.target == "-")
    throw PairInputError("--query and --target cannot both read standard input");
  std::vector<SequenceRecord> queries = ReadRecords(queryName, in, options.skipBadRecords, errors);
  std::vector<SequenceRecord> targets = allVsAll
                                            ? std::vector<SequenceRecord>{}
                                            : ReadRecords(options.target, in, options.skipBadRecords, errors);

  // Without --self a lone record has no partner, so all-vs-all needs two; with --self it can meet
  // itself, and a query list needs just one.
  const std::size_t needed = allVsAll && !options.self ? 2 : 1;
  if (queries.size() < needed) {
    std::ostringstream text;
    text << ShownName(queryName) << " holds " << queries.size()
         << (queries.size() == 1 ? " record" : " records") << " with letters; "
         << (allVsAll ? (options.self ? "--all-vs-all --self" : "--all-vs-all") : "--query")
         << " needs at least " << needed;
    throw PairInputError(text.str());
  }
  // Must precede the check for empty targets, because all-vs-all leaves that vector empty on
  // purpose.
  if (allVsAll) return PairSet::AllAgainstAll(std::move(queries), options.self);
  if (targets.empty()) throw PairInputError(ShownName(options.target) + " holds no record with letters");
  return PairSet::QueryAgainstTarget(std::move(queries), std::move(targets));
}

// Sums the letters of the searched side: targets of 100 and 250 letters give 350. In all-vs-all
// mode that side is queries.
double PairSet::DatabaseResidues() const {
  double residues = 0;
  for (const SequenceRecord& record : sameRecords ? queries : targets)
    residues += static_cast<double>(record.sequence.Length());
  return residues;
}

// A positive databaseSize replaces the real count: with 50 targets searched, a size of 1000 gives
// 1000, and a size of 0 gives 50.
double EvalueTargets(const Options& options, std::size_t searchedTargets) {
  return options.databaseSize > 0 ? options.databaseSize : static_cast<double>(searchedTargets);
}
