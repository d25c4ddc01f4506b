// The public calls of libvellicor over the program's own run path: the
// settings become the command line's options (parsed by the same parser, so
// a refused value has the same message), the run model and the modes compute,
// and the results are copied into the public values. No number is computed
// here.

#include <vellicor/vellicor.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <utility>

#include "extended_range/xdouble.h"
#include "output/output_error.h"
#include "posterior/posterior.h"
#include "proteinmatrix/matrix_file.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqio/input_source.h"
#include "seqio/record_reader.h"
#include "seqtools/score_out_of_range.h"
#include "traceback/alignment_summary.h"
#include "vellicor/hit_list.h"
#include "vellicor/modes.h"
#include "vellicor/number_format.h"
#include "vellicor/options.h"
#include "vellicor/pair_source.h"
#include "vellicor/pair_space.h"
#include "vellicor/result_writer.h"
#include "vellicor/run_model.h"
#include "vellicor/run_pairs.h"

namespace vellicor {

// The contents behind a public Matrix. Access::Make creates it as a shared pointer to const, so
// the name and the scores do not change once the Matrix exists.
struct Matrix::Table {
  std::string name;
  ScoreMatrix matrix;
};

// The way for the free functions of this file to reach the table inside a Matrix and to build a
// Matrix from a finished table.
struct Access {
  static const Matrix::Table& Of(const Matrix& matrix) { return *matrix.table; }
  static Matrix Make(std::string name, ScoreMatrix table) {
    return Matrix(std::make_shared<const Matrix::Table>(Matrix::Table{std::move(name), std::move(table)}));
  }
};

namespace {

// Runs `call`, turning the program's errors into vellicor::Error of their kind.
template <typename Call>
auto Guard(Call call) -> decltype(call()) {
  // Handlers are tried in order, so the general ExceptionBase comes last; placed earlier, it would
  // take any error derived from it and give it the wrong kind. Exceptions of other types, such as
  // one thrown by a caller's callback, pass through unchanged.
  try {
    return call();
  } catch (const CommandLineError& error) {
    throw Error(ErrorKind::invalid, error.Message());
  } catch (const InputSource::Error& error) {
    throw Error(ErrorKind::file, error.Message());
  } catch (const OutputFileError& error) {
    throw Error(ErrorKind::file, error.Message());
  } catch (const XdoubleRangeError& error) {
    throw Error(ErrorKind::range, error.Message());
  } catch (const ScoreOutOfRange& error) {
    throw Error(ErrorKind::range, error.Message());
  } catch (const ExceptionBase& error) {
    throw Error(ErrorKind::invalid, error.Message());
  }
}

// A number as an option's value that reads back as the same double.
std::string Exact(double value) {
  // 17 significant digits are enough to tell any two doubles apart. The longest result, such as
  // -1.7976931348623157e+308, has 24 characters and fits with its terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The options of `settings` in `mode`, parsed from the command line's words,
// plus any `extra` words (the batch's sources).
Options OptionsOf(const Settings& settings, Mode mode, const std::vector<std::string>& extra = {}) {
  // The first word fills the place of the program name, as in a real argument list; the options
  // start after it.
  std::vector<std::string> words{"vellicor"};
  const auto add = [&](const char* option, const std::string& value) {
    words.push_back(option);
    words.push_back(value);
  };
  // Checked in every mode and before the switch, because the shuffle case calls front(), which is
  // undefined on an empty list.
  if (settings.temperatures.empty()) throw Error(ErrorKind::invalid, "vellicor: no temperature given");
  switch (mode) {
    case Mode::temperature: {
      std::string list;
      // The comma goes before every value but the first: temperatures 1 and 0.5 become "1,0.5".
      for (const double temperature : settings.temperatures)
        list += (list.empty() ? "" : ",") + Exact(temperature);
      add("--temperature", list);
      break;
    }
    case Mode::kbest:
      add("--kbest", std::to_string(settings.kbest));
      break;
    case Mode::shuffle:
      // This mode takes a single temperature, so entries after the first are ignored.
      add("--shuffle", Exact(settings.temperatures.front()));
      break;
    case Mode::entropy:
      words.push_back("--entropy");
      break;
  }
  add("--open", std::to_string(settings.open));
  add("--ext", std::to_string(settings.ext));
  // The minw setting is passed only along with a word length; without one it has no effect.
  if (settings.word) {
    add("--word", std::to_string(*settings.word));
    add("--minw", std::to_string(settings.minw));
  }
  if (settings.align) words.push_back("--align");
  // The shuffle settings are passed in temperature mode only. A zero window or database size is
  // left out, so the parser's own default applies.
  if (mode == Mode::temperature && settings.shuffles != 0) {
    add("--shuffles", std::to_string(settings.shuffles));
    if (settings.shuffleWindow != 0) add("--shuffle-window", std::to_string(settings.shuffleWindow));
    if (settings.databaseSize != 0) add("--database-size", Exact(settings.databaseSize));
  }
  // Zero means that the caller made no choice, so the option is omitted; PairRun::Threads() then
  // falls back on the number of cores.
  if (settings.threads != 0) add("--threads", std::to_string(settings.threads));
  words.insert(words.end(), extra.begin(), extra.end());

  // The pointers lead into the strings of words, so words must be complete by now: adding another
  // could move the strings and leave the pointers dangling.
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  Options options;
  // Takes whatever text the parser would print, so that a library call writes nothing to the
  // caller's output.
  std::ostringstream unused;
  ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, unused);
  // Set after parsing and not passed as a word: the scores come from the Matrix itself, and a name
  // given to FromTable, such as "mine", need not be one that can be looked up.
  options.scoreMatrix = settings.matrix.Name();
  return options;
}

// The letters of a record as the pair reader takes them: blanks skipped,
// any other character outside the alphabet refused with its message.
ProteinSequence SequenceOf(const Record& record) {
  ProteinSequence sequence;
  sequence.codes.reserve(record.residues.size());
  for (const char character : record.residues) {
    // The cast is needed because isspace is undefined for a negative char. Blanks add no code, so
    // a record of blanks alone gives an empty sequence; RecordsOf refuses that, the calls on a
    // single pair do not check it here.
    if (std::isspace(static_cast<unsigned char>(character))) continue;
    const int code = sequence.GetAlphabet().CodeOrNone(character);
    if (code < 0) throw Alphabet::InvalidCharacter(character, sequence.GetAlphabet());
    sequence.codes.push_back(code);
  }
  return sequence;
}

// The leading :: marks the program's own type, as opposed to the public one of the same name. The
// sequences must be passed in the order in which the alignment was computed, and the model must be
// the one it was scored with, since the summary is derived from all of them.
vellicor::Alignment AlignmentOf(const ::Alignment& alignment, const Sequence& first, const Sequence& second,
                                const RunModel& model) {
  const AlignmentSummary summary =
      SummarizeAlignment(alignment, first, second, model.matrix, model.open, model.ext);
  vellicor::Alignment result;
  result.score = alignment.score;
  result.queryStart = summary.queryStart;
  result.queryEnd = summary.queryEnd;
  result.targetStart = summary.targetStart;
  result.targetEnd = summary.targetEnd;
  result.identity = summary.identity;
  result.cigar = summary.cigar;
  result.alignedQuery = summary.alignedFirst;
  result.alignedTarget = summary.alignedSecond;
  result.columns.reserve(alignment.columns.size());
  for (const AlignedColumn& column : alignment.columns)
    result.columns.emplace_back(column.first, column.second);
  return result;
}

// The last member starts empty and gets an E-value only when the number of targets is above zero;
// so a caller can tell "not computed" from a small value.
NullSummary SummaryOf(const ::NullSummary& summary, const ::Significance& significance) {
  NullSummary result{summary.mean,         summary.sd,      summary.z,          summary.gumbel.location,
                     summary.gumbel.scale, summary.gumbelP, summary.empiricalP, {}};
  if (significance.targets > 0) result.evalue = significance.Evalue(summary);
  return result;
}

// Copies the optional parts only where the computation filled them, so an absent alignment or
// significance stays absent in the public result.
TemperatureResult TemperatureOf(const ::TemperatureResult& internal, const Sequence& first,
                                const Sequence& second, const RunModel& model) {
  TemperatureResult result;
  for (const VellicorAt& point : internal.vellicors)
    result.points.push_back({point.temperature, point.vellicor});
  result.optScore = internal.optScore;
  result.wordLength = internal.wordLength;
  if (internal.alignment) result.alignment = AlignmentOf(*internal.alignment, first, second, model);
  if (internal.significance) {
    const ::Significance& significance = *internal.significance;
    // Built completely before it is moved into the result. The summaries in vellicor keep the
    // order of the internal list.
    Significance copied;
    copied.shuffles = static_cast<int>(significance.shuffles);
    copied.optScore = SummaryOf(significance.optScore, significance);
    for (const ::NullSummary& summary : significance.vellicor)
      copied.vellicor.push_back(SummaryOf(summary, significance));
    result.significance = std::move(copied);
  }
  return result;
}

// Scores and alignments are copied as two separate lists, both in the order in which the engine
// returned them.
KBestResult KBestOf(const ::KBestResult& internal, const Sequence& first, const Sequence& second,
                    const RunModel& model) {
  KBestResult result;
  result.scores = internal.scores;
  for (const ::Alignment& alignment : internal.alignments)
    result.alignments.push_back(AlignmentOf(alignment, first, second, model));
  return result;
}

// A single pair's run: the options, the model, the two sequences.
struct PairRun {
  // Settings are parsed before any letter is read, so if both a setting and a sequence are bad,
  // the error names the setting; the query is read before the target.
  PairRun(const Record& query, const Record& target, const Settings& settings, Mode mode)
      : options(OptionsOf(settings, mode)),
        model(options, Access::Of(settings.matrix).matrix),
        first(SequenceOf(query)),
        second(SequenceOf(target)) {}
  unsigned Threads() const { return options.threads ? options.threads : AvailableCores(); }

  // Members are initialized in the order of declaration, not of the initializer list. The model is
  // built from options, so options must stay declared before it.
  Options options;
  RunModel model;
  ProteinSequence first, second;
  PairWorkspace workspace;
};

// Serves both Temperature and Shuffle, which differ in the options they parse and in the function
// called. Only ComputeTemperature is given a number of threads.
TemperatureResult TemperatureMode(const Record& query, const Record& target, const Settings& settings,
                                  Mode mode) {
  return Guard([&] {
    PairRun run(query, target, settings, mode);
    ::TemperatureResult result =
        mode == Mode::shuffle
            ? ComputeShuffle(run.model, run.first, run.second, run.workspace)
            : ComputeTemperature(run.model, run.first, run.second, run.workspace, run.Threads());
    // A single pair has no target list to count, so the database size from the settings takes its
    // place. It must be set before TemperatureOf, where SummaryOf adds E-values only for a count
    // above zero.
    if (result.significance) result.significance->targets = run.options.databaseSize;
    return TemperatureOf(result, run.first, run.second, run.model);
  });
}

// A batch's records as the runs hold them, each with letters.
std::vector<SequenceRecord> RecordsOf(const std::vector<Record>& records, const char* role) {
  // Sized in advance, so that record k fills entry k and outcomes can refer to records by their
  // index. The number shown to users counts from 1.
  std::vector<SequenceRecord> converted(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    converted[k].id = records[k].id;
    converted[k].number = k + 1;
    // Named as the program names a file's record: "vellicor: query record 3 (ID): ...".
    const auto refuse = [&](const std::string& why) {
      // The role brings its own trailing blank, "query " or "target ", or is empty for all against
      // all. An empty second record with the id "empty" gives "vellicor: record 2 (empty): no
      // letters".
      throw Error(ErrorKind::invalid, std::string("vellicor: ") + role + "record " + std::to_string(k + 1) +
                                          " (" + records[k].id + "): " + why);
    };
    // Caught here and not left to Guard, which knows the message but not which record it belongs
    // to.
    try {
      converted[k].sequence = SequenceOf(records[k]);
    } catch (const Alphabet::InvalidCharacter& error) {
      refuse(error.Message());
    }
    // Also refuses a record made only of blanks, since those were skipped during the conversion.
    if (converted[k].sequence.Length() == 0) refuse("no letters");
  }
  return converted;
}

// Expresses the request as command-line words for OptionsOf, so that the batch's settings pass the
// same checks as the program's.
std::vector<std::string> SourceWords(const BatchRequest& request) {
  std::vector<std::string> words;
  if (request.targets.empty()) {
    words.push_back("--all-vs-all");
    // Pairing records with themselves makes sense only without targets, so the flag is ignored in
    // a search.
    if (request.self) words.push_back("--self");
  } else {
    // The two names only tell the parser that this is a search; RunBatch takes the records from
    // the request.
    words.insert(words.end(), {"--query", "queries", "--target", "targets"});
  }
  // Three states: unset leaves the choice to the program's default, true sorts by E-value and
  // false asks for no sorting.
  if (request.sorted) words.insert(words.end(), {"--sort", *request.sorted ? "evalue" : "none"});
  if (request.maxEvalue) words.insert(words.end(), {"--evalue", Exact(*request.maxEvalue)});
  if (request.maxHits != 0) words.insert(words.end(), {"--max-hits", std::to_string(request.maxHits)});
  // Shard 1 of 1 is the whole batch and needs no option. Index 2 with count 4 becomes "2/4".
  if (request.shardCount != 1 || request.shardIndex != 1)
    words.insert(words.end(),
                 {"--shard", std::to_string(request.shardIndex) + "/" + std::to_string(request.shardCount)});
  return words;
}

// Splits the TSV writer's text into rows of cells.
std::vector<std::vector<std::string>> Cells(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) row.push_back(cell);
    // getline reports no cell after a final tab: "a" followed by a tab yields just "a". The added
    // empty cell keeps the row as wide as the header; empty cells in the middle are already read.
    if (!line.empty() && line.back() == '\t') row.emplace_back();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string Version() { return VELLICOR_VERSION; }

// The :: is essential: without it the name would find this very function, which would call itself
// without end.
std::string FormatNumber(double value) { return ::FormatNumber(value); }

std::vector<Record> ReadFasta(const std::string& path) {
  return Guard([&] {
    InputSource source(path, std::cin);
    RecordReader reader(source.Stream(), ShownName(path));
    std::vector<Record> records;
    // One record is reused for every read, so its id and letters are copied out before the next
    // call of Next.
    SequenceRecord record;
    while (reader.Next(record)) {
      std::ostringstream letters;
      // Writes the codes back as letters, because the public Record holds text that SequenceOf
      // converts again on each call.
      letters << record.sequence;
      records.push_back({record.id, letters.str()});
    }
    return records;
  });
}

// Each default-constructed Matrix, including the one in a Settings that starts from the default,
// resolves the name anew and can therefore throw what Named throws.
Matrix::Matrix() : Matrix(Named("blosum62")) {}

// Name() later returns the argument as given, even when it was a path.
Matrix Matrix::Named(const std::string& nameOrPath) {
  return Guard([&] { return Access::Make(nameOrPath, ResolveMatrix(nameOrPath)); });
}

Matrix Matrix::FromTable(const std::string& alphabet, const std::vector<int>& scores,
                         const std::string& name) {
  return Guard([&] {
    const std::size_t size = alphabet.size();
    // Must come before the loops, which read up to scores[size * size - 1]. The product is taken
    // in size_t.
    if (scores.size() != size * size) {
      throw Error(ErrorKind::invalid, "vellicor: matrix '" + name + "': " + std::to_string(scores.size()) +
                                          " values for " + std::to_string(size) + " x " +
                                          std::to_string(size) + " letters");
    }
    // Lays the table out as the text of a matrix file, so the ordinary reader checks it. Letters
    // AR with scores 2, -1, -1, 5 give a heading line of A and R, then "A 2 -1" and "R -1 5".
    std::ostringstream text;
    for (const char letter : alphabet) text << ' ' << letter;
    text << '\n';
    for (std::size_t i = 0; i < size; ++i) {
      text << alphabet[i];
      for (std::size_t j = 0; j < size; ++j) text << ' ' << scores[i * size + j];
      text << '\n';
    }
    std::istringstream file(text.str());
    // The table spans the whole protein alphabet whatever letters the caller supplied, because the
    // sequences are coded in that alphabet.
    ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
    ReadMatrixFile(file, name, matrix);
    return Access::Make(name, std::move(matrix));
  });
}

std::vector<std::string> Matrix::Catalogue() { return ProteinMatrixNames(); }

const std::string& Matrix::Name() const { return table->name; }

int Matrix::Score(char first, char second) const {
  // The scores are indexed by alphabet codes, so both letters are translated first; an error
  // raised by that reaches the caller as an Error.
  return Guard([&] { return table->matrix[proteinAlphabet.Code(first)][proteinAlphabet.Code(second)]; });
}

long KBestResult::sum() const {
  // Adds up in a long, not in the int of the single scores; an empty list gives 0.
  long total = 0;
  for (const int score : scores) total += score;
  return total;
}

TemperatureResult Temperature(const Record& query, const Record& target, const Settings& settings) {
  return TemperatureMode(query, target, settings, Mode::temperature);
}

TemperatureResult Shuffle(const Record& query, const Record& target, const Settings& settings) {
  return TemperatureMode(query, target, settings, Mode::shuffle);
}

KBestResult KBest(const Record& query, const Record& target, const Settings& settings) {
  return Guard([&] {
    PairRun run(query, target, settings, Mode::kbest);
    return KBestOf(ComputeKBest(run.model, run.first, run.second), run.first, run.second, run.model);
  });
}

EntropyResult Entropy(const Record& query, const Record& target) {
  // With no Settings there are no options to parse, so this skips PairRun and converts the two
  // records directly.
  return Guard([&] { return EntropyResult{ComputeEntropy(SequenceOf(query), SequenceOf(target)).score}; });
}

Alignment Align(const Record& query, const Record& target, const Settings& settings) {
  return Guard([&] {
    // Temperature mode serves only to parse the settings and build the model; the alignment uses
    // just the matrix and the gap penalties. An empty temperature list is still refused.
    PairRun run(query, target, settings, Mode::temperature);
    const ::Alignment alignment = OptimalLocalAlignment(
        run.first, run.second, run.model.matrix, run.model.open, run.model.ext, run.workspace.alignment);
    return AlignmentOf(alignment, run.first, run.second, run.model);
  });
}

Posterior Posteriors(const Record& query, const Record& target, const Settings& settings) {
  return Guard([&] {
    PairRun run(query, target, settings, Mode::temperature);
    // Only Weights(0) is used, so one table comes back however many temperatures the settings
    // list.
    PosteriorTable table =
        ComputePosteriors(run.first, run.second, run.model.Weights(0), run.model.open, run.model.ext);
    Posterior posterior;
    posterior.rows = table.rows;
    posterior.columns = table.columns;
    // The vectors are moved, as the table is local and may be large. The numbers read from it
    // below are unaffected by that.
    posterior.probability = std::move(table.probability);
    posterior.queryAligned = std::move(table.firstAligned);
    posterior.targetAligned = std::move(table.secondAligned);
    posterior.expectedPairs = table.expectedPairs;
    // Multiplying the logarithm by the temperature brings it to the scale of the scores, the same
    // value that Temperature reports.
    posterior.vellicor = table.temperature * table.logZ;
    return posterior;
  });
}

std::vector<std::string> TsvColumns(const BatchRequest& request, const Settings& settings) {
  return Guard([&] {
    // Parses the same words as RunBatch, so the names agree with the cells of its rows. The
    // records themselves are not converted here, so bad letters go unnoticed; only the number of
    // targets counts.
    const Options options = OptionsOf(settings, request.mode, SourceWords(request));
    const RunModel model(options, Access::Of(settings.matrix).matrix);
    return ::TsvColumns(model, EvalueTargets(options, request.targets.size()) > 0,
                        HasSearchStatistics(model, false));
  });
}

// A finished pair goes from ComputePairs to hits.Add, from the hit list to write, and from there
// as a public outcome to visit. An exception thrown by visit or idle ends the run and reaches the
// caller.
void RunBatch(const BatchRequest& request, const Settings& settings,
              const std::function<void(PairOutcome&&)>& visit, const std::function<void()>& idle) {
  Guard([&] {
    const Options options = OptionsOf(settings, request.mode, SourceWords(request));
    const RunModel model(options, Access::Of(settings.matrix).matrix);
    const bool allVsAll = request.targets.empty();
    // All records are converted before the first pair is computed, so a bad one is refused before
    // visit has been called.
    const std::vector<SequenceRecord> queries = RecordsOf(request.queries, allVsAll ? "" : "query ");
    const std::vector<SequenceRecord> targetsRead =
        allVsAll ? std::vector<SequenceRecord>{} : RecordsOf(request.targets, "target ");
    // In all against all the targets are the queries themselves, used by reference so that the
    // records are not held twice.
    const std::vector<SequenceRecord>& targets = allVsAll ? queries : targetsRead;
    // Without self-pairs one record yields nothing to compute, so two are needed. Three records
    // give 3 pairs, or 6 with self.
    const std::size_t needed = allVsAll && !request.self ? 2 : 1;
    if (queries.size() < needed) {
      throw Error(
          ErrorKind::invalid,
          "vellicor: " + std::to_string(queries.size()) + (queries.size() == 1 ? " record" : " records") +
              " with letters; " +
              (allVsAll ? (request.self ? "all against all with self" : "all against all") : "a search") +
              " needs at least " + std::to_string(needed));
    }
    // The result is dropped on purpose: any error in making the weights then appears here, before
    // the first pair. The other modes do not ask for them.
    if (model.mode == ::Mode::temperature || model.mode == ::Mode::shuffle) model.Weights();

    const PairSet pairs = allVsAll ? PairSet::AllAgainstAll(queries, request.self)
                                   : PairSet::QueryAgainstTarget(queries, targets);
    const double evalueTargets = EvalueTargets(options, pairs.SearchedTargets());
    std::ostringstream rows;
    RunDescription run;
    run.version = VELLICOR_VERSION;
    run.evalues = evalueTargets > 0;
    const std::optional<HitListSettings> hitSettings = HitListOf(options, false);
    // Cut before the search statistics are set up, because they are told the number of pairs in
    // this shard, end minus begin, not in the whole batch.
    const PairSpace::Slice slice =
        ShardOf(pairs.Space(), options.shardIndex, options.shardCount, hitSettings);
    std::optional<SearchStatistics> search =
        SearchStatisticsOf(model, options, pairs, slice.end - slice.begin);
    // Points into the local optional, so search must keep its place and outlive the writer, and
    // the pointer must be set before the writer is made.
    run.search = search ? &*search : nullptr;
    const std::unique_ptr<ResultWriter> writer = MakeResultWriter("tsv", rows, model, run);
    const auto write = [&](const PairPosition& pair, const PairLabel& label, ::PairOutcome&& internal) {
      vellicor::PairOutcome outcome;
      outcome.query = pair.query;
      outcome.target = pair.target;
      // A failed pair still reaches visit, with its error and no rows, and does not stop the
      // batch.
      if (!internal.result) {
        outcome.error = internal.error;
      } else {
        // The writer appends to the shared stream rows, which is split into cells and then
        // emptied; otherwise the next outcome would repeat this pair's rows.
        writer->Pair(label, internal);
        outcome.tsv = Cells(rows.str());
        rows.str("");
        const PairResult& result = *internal.result;
        // The result is a variant, tested one type at a time. Whatever remains must be an entropy
        // result: for any other type std::get throws, so a new mode needs its own branch here.
        if (const auto* temperature = std::get_if<::TemperatureResult>(&result))
          outcome.temperature = TemperatureOf(*temperature, label.querySequence, label.targetSequence, model);
        else if (const auto* kbest = std::get_if<::KBestResult>(&result))
          outcome.kbest = KBestOf(*kbest, label.querySequence, label.targetSequence, model);
        else
          outcome.entropy = EntropyResult{std::get<::EntropyResult>(result).score};
      }
      visit(std::move(outcome));
    };
    // The list hands back only the position of a pair, so its label is looked up again here, when
    // the outcome is passed on.
    HitList hits(*hitSettings, [&](const PairPosition& pair, ::PairOutcome&& internal) {
      write(pair, pairs.Label(pair), std::move(internal));
    });
    ComputePairs(
        model, pairs, slice, options.threads, evalueTargets,
        [&](const PairPosition& pair, const PairLabel&, ::PairOutcome&& internal) {
          // The label offered by ComputePairs is ignored, since a pair may wait in the list or be
          // dropped before it is written.
          hits.Add(pair, std::move(internal));
        },
        idle, search ? &*search : nullptr);
    // Comes after the last Add, so that outcomes the list still holds can reach visit.
    hits.Finish();
  });
}

}  // namespace vellicor
