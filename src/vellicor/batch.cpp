/*
 * Reads the sequence records, forms the pairs to be compared, computes them on worker threads and
 * writes each outcome to standard output or to a file. RunBatch chooses and checks the inputs,
 * then gives records and pair space to RunPairs, which opens the output and calls ComputePairs
 * with a callback that writes one outcome. Input errors are thrown before any output is opened,
 * whereas an error inside a pair travels as text in its outcome and only changes the exit status.
 * Workers share the records read-only and keep one workspace apiece.
 */
#include "vellicor/batch.h"

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "output/atomic_file.h"
#include "output/output_error.h"
#include "pool/ordered_pool.h"
#include "seqio/input_source.h"
#include "seqio/record_reader.h"
#include "vellicor/batch_writer.h"
#include "vellicor/modes.h"
#include "vellicor/pair_space.h"
#include "vellicor/pictures.h"

namespace {

// An input that cannot make the pairs asked for: "vellicor: ..." and status 8.
class BatchInputError : public ExceptionBase {
 public:
  explicit BatchInputError(const std::string& text) : ExceptionBase("vellicor: " + text) {}
};

// Every record of the input `name` ("-": `in`). A record with an invalid
// letter or no letters stops the run, or with `skipBad` is reported on
// `errors` and left out.
std::vector<SequenceRecord> ReadRecords(const std::string& name, std::istream& in, bool skipBad,
                                        std::ostream& errors) {
  InputSource source(name, in);
  RecordReader::SkipHandler onSkipped;
  if (skipBad) onSkipped = [&](const RecordReader::InvalidCharacter& error) { errors << error; };
  RecordReader reader(source.Stream(), ShownName(name), onSkipped);
  std::vector<SequenceRecord> records;
  SequenceRecord record;
  while (reader.Next(record)) {
    // The header is there but no letters follow it, so this test is separate from the one for
    // invalid letters. Both obey skipBad, and one message text serves the thrown and the reported
    // form.
    if (record.sequence.Length() == 0) {
      std::ostringstream text;
      text << ShownName(name) << " record " << record.number << " (" << record.id << "), line "
           << record.headerLine << ": no letters";
      if (!skipBad) throw BatchInputError(text.str());
      errors << "vellicor: " << text.str() << std::endl;
      continue;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<std::size_t> Lengths(const std::vector<SequenceRecord>& records) {
  std::vector<std::size_t> lengths;
  lengths.reserve(records.size());
  for (const SequenceRecord& record : records) lengths.push_back(record.sequence.Length());
  return lengths;
}

// A pair's error text, without the program's name when the error has it.
std::string PairError(const std::string& message) {
  // RunPairs puts "vellicor: pair (...)" before this text, so a prefix left in place would show
  // the name twice. A message shorter than the prefix simply compares unequal and is returned
  // whole.
  const std::string prefix = "vellicor: ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

// The progress line on standard error, while it is a terminal and the run
// has taken more than two seconds; rewritten in place twice a second.
class Progress {
 public:
  Progress(bool enabled, std::size_t totalPairs) : on(enabled), total(totalPairs) {}
  ~Progress() {
    // Blanks the line only if one was drawn, so a short or redirected run leaves no stray
    // characters on standard error.
    if (shown) std::fprintf(stderr, "\r%*s\r", 70, "");
  }
  // Counts failed pairs too, since they are finished work as far as the remaining time is
  // concerned.
  void Done() { ++done; }
  void Tick() {
    if (!on) return;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if (elapsed < 2.0 || now - lastShown < std::chrono::milliseconds(500)) return;
    lastShown = now;
    shown = true;
    // The average since the start, not the current speed: 300 of 1000 pairs after 10 s give 30
    // pairs/s and about 23 s left. With nothing done yet the rate is 0, and the test below avoids
    // dividing by it.
    const double rate = static_cast<double>(done) / elapsed;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
    // The trailing spaces cover the tail of a longer line drawn before.
    std::fprintf(stderr, "\rvellicor: %zu of %zu pairs, %.1f pairs/s, %.0f s left   ", done, total, rate,
                 left);
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool on;
  std::size_t total, done = 0;
  bool shown = false;
  Clock::time_point start = Clock::now(), lastShown{};
};

int RunPairs(const Options& options, const RunModel& model, const std::vector<std::string>& commandLine,
             const std::vector<SequenceRecord>& queries, const std::vector<SequenceRecord>& targets,
             const PairSpace& space, std::ostream& out, std::ostream& errors);
}  // namespace

// Counts the cores this process may run on, which under an affinity mask can be fewer than the
// machine has. Falls back to 1 when the mask cannot be read.
unsigned AvailableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count > 0 ? static_cast<unsigned>(count) : 1u;
}

namespace {
// The first two records of the pair input, as a batch of one pair: a record
// the input lacks is an empty sequence with an empty id, as the text report
// takes it.
void ReadPairRecords(const Options& options, std::istream& in, std::vector<SequenceRecord>& queries,
                     std::vector<SequenceRecord>& targets) {
  // Both vectors get their one record before anything is read, so position 0 exists even when the
  // input runs out early.
  queries.resize(1);
  targets.resize(1);
  if (options.files.size() == 2) {
    for (std::size_t k = 0; k < 2; ++k) {
      InputSource source(options.files[k], in);
      RecordReader reader(source.Stream(), ShownName(options.files[k]));
      reader.Next(k == 0 ? queries[0] : targets[0]);
    }
    return;
  }
  const std::string name = options.Input();
  InputSource source(name, in);
  RecordReader reader(source.Stream(), ShownName(name));
  // One reader serves both records, so the second call continues where the first stopped; it is
  // skipped when there was no first record.
  if (reader.Next(queries[0])) reader.Next(targets[0]);
}
}  // namespace

double EvalueTargets(const Options& options, std::size_t targets) {
  // A given database size wins; otherwise queries against 500 targets give 500. A single pair or
  // an all-against-all run gives 0, which RunPairs takes as having no E-value target count.
  return options.databaseSize > 0               ? options.databaseSize
         : options.Batch() && !options.allVsAll ? static_cast<double>(targets)
                                                : 0.0;
}

void ComputePairs(const RunModel& model, const std::vector<SequenceRecord>& queries,
                  const std::vector<SequenceRecord>& targets, const PairSpace& space, PairSpace::Slice slice,
                  unsigned threadsAsked, double evalueTargets, const PairWriter& write,
                  const std::function<void()>& tick) {
  const std::size_t pairCount = slice.end - slice.begin;
  const unsigned cores = threadsAsked ? threadsAsked : AvailableCores();
  // No more threads than pairs: 8 cores and 3 pairs make 3 threads. An empty slice still gets one,
  // so the workspace vector is never empty.
  const unsigned threads =
      static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(cores, pairCount)));
  // Indexed by worker number, so no two workers touch the same workspace and no lock is needed.
  std::vector<PairWorkspace> workspaces(threads);
  // A lone pair spreads its shuffles over the threads; many pairs, the pairs.
  const unsigned shuffleThreads = pairCount == 1 ? cores : 1;
  // Runs on a worker. The two caught kinds of error become the pair's text, so one failing pair
  // does not end the others; other exceptions are not caught here.
  const auto compute = [&](unsigned worker, std::size_t position) {
    const PairPosition pair = space.At(position);
    PairOutcome outcome;
    try {
      outcome.result = ComputePair(model, queries[pair.query].sequence, targets[pair.target].sequence,
                                   workspaces[worker], shuffleThreads);
      // ComputePair is not told the target count, so it is filled in afterwards, and only where
      // the result carries a significance.
      if (auto* temperature = std::get_if<TemperatureResult>(&*outcome.result))
        if (temperature->significance) temperature->significance->targets = evalueTargets;
    } catch (const ExceptionBase& error) {
      outcome.error = PairError(error.Message());
    } catch (const std::bad_alloc&) {
      outcome.error = "out of memory";
    }
    return outcome;
  };
  const auto hand = [&](std::size_t position, PairOutcome&& outcome) {
    const PairPosition pair = space.At(position);
    const SequenceRecord& query = queries[pair.query];
    const SequenceRecord& target = targets[pair.target];
    write(pair, PairLabel{query.id, target.id, query.sequence, target.sequence}, std::move(outcome));
  };
  RunOrdered<PairOutcome>(slice.begin, slice.end, threads, 64 * std::size_t{threads}, compute, hand, [&] {
    // An empty std::function throws when called, so a caller may pass no tick only because of this
    // test.
    if (tick) tick();
  });
}

int RunBatch(const Options& options, const RunModel& model, const std::vector<std::string>& commandLine,
             std::istream& in, std::ostream& out, std::ostream& errors) {
  if (!options.Batch()) {
    std::vector<SequenceRecord> first, second;
    ReadPairRecords(options, in, first, second);
    return RunPairs(options, model, commandLine, first, second,
                    PairSpace::QueryAgainstTarget(Lengths(first), Lengths(second)), out, errors);
  }
  const bool allVsAll = options.allVsAll;
  const std::string queryName = allVsAll ? options.Input() : options.query;
  // Both names would draw on the one stream `in`, and the queries, read first, would use up the
  // targets' records.
  if (!allVsAll && options.query == "-" && options.target == "-")
    throw BatchInputError("--query and --target cannot both read standard input");
  const std::vector<SequenceRecord> queries = ReadRecords(queryName, in, options.skipBadRecords, errors);
  const std::vector<SequenceRecord> targetsRead =
      allVsAll ? std::vector<SequenceRecord>{}
               : ReadRecords(options.target, in, options.skipBadRecords, errors);
  // All-against-all refers to the query records themselves instead of reading or copying them
  // again; targetsRead is then empty.
  const std::vector<SequenceRecord>& targets = allVsAll ? queries : targetsRead;

  // Without self pairs a single record forms no pair, so two are needed; with --self, or with
  // separate targets, one is enough.
  const std::size_t needed = allVsAll && !options.self ? 2 : 1;
  if (queries.size() < needed) {
    std::ostringstream text;
    text << ShownName(queryName) << " holds " << queries.size()
         << (queries.size() == 1 ? " record" : " records") << " with letters; "
         << (allVsAll ? (options.self ? "--all-vs-all --self" : "--all-vs-all") : "--query")
         << " needs at least " << needed;
    throw BatchInputError(text.str());
  }
  if (targets.empty()) throw BatchInputError(ShownName(options.target) + " holds no record with letters");
  // A temperature whose weights leave the range fails every pair alike: say so once.
  if (model.mode == Mode::temperature || model.mode == Mode::shuffle) model.Weights();

  const PairSpace space = allVsAll ? PairSpace::AllAgainstAll(Lengths(queries), options.self)
                                   : PairSpace::QueryAgainstTarget(Lengths(queries), Lengths(targets));
  return RunPairs(options, model, commandLine, queries, targets, space, out, errors);
}

namespace {
int RunPairs(const Options& options, const RunModel& model, const std::vector<std::string>& commandLine,
             const std::vector<SequenceRecord>& queries, const std::vector<SequenceRecord>& targets,
             const PairSpace& space, std::ostream& out, std::ostream& errors) {
  // Only this shard's positions are computed, and the progress total counts just these, while the
  // E-value target count below still uses all targets.
  const PairSpace::Slice slice = space.Shard(options.shardIndex, options.shardCount);

  // --output appears only complete: an error or an interrupt leaves an
  // earlier file of that name as it was.
  std::optional<AtomicFile> file;
  // Declared before the writer and so destroyed after it, which keeps the stream alive for as long
  // as the writer refers to it.
  if (!options.output.empty()) file.emplace(options.output);
  std::ostream& sink = file ? file->Stream() : out;
  const double evalueTargets = EvalueTargets(options, targets.size());
  const std::unique_ptr<BatchWriter> writer =
      MakeBatchWriter(options.format.value_or(OutputFormat::tsv), sink, model, commandLine, VELLICOR_VERSION,
                      evalueTargets > 0);
  writer->Begin();
  // Checked right after the opening output, so that an unwritable sink shows up before time is
  // spent on pairs.
  CheckOutput(sink);

  const std::size_t pairCount = slice.end - slice.begin;
  Progress progress(!options.quiet && isatty(STDERR_FILENO), pairCount);
  bool anyFailed = false;
  // Changes anyFailed, the writer and the progress count without a lock, so calls must not
  // overlap.
  const auto write = [&](const PairPosition&, const PairLabel& label, PairOutcome&& outcome) {
    // Only a single-pair run asks for these files.
    if (WantsPictures(options) && outcome.result)
      WritePictures(options, model, label, std::get<TemperatureResult>(*outcome.result));
    // Failed pairs go to the writer as well, and are additionally reported on `errors` below.
    writer->Pair(label, outcome);
    if (!sink) CheckOutput(sink);
    if (!outcome.result) {
      anyFailed = true;
      errors << "vellicor: pair (" << label.query << ", " << label.target << "): " << outcome.error
             << std::endl;
    }
    progress.Done();
  };
  ComputePairs(model, queries, targets, space, slice, options.threads, evalueTargets, write,
               [&] { progress.Tick(); });
  // Must come before Commit, so that a failed write is noticed before the file takes its final
  // name.
  CheckOutput(sink);
  if (file) file->Commit();
  // Failed pairs do not hold back the file: it is committed with the outcomes of all pairs, and
  // status 8 tells the caller that some failed.
  return anyFailed ? 8 : 0;
}
}  // namespace
