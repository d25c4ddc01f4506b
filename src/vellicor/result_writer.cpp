#include "vellicor/result_writer.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "traceback/alignment_summary.h"
#include "vellicor/mode_table.h"
#include "vellicor/number_format.h"
#include "vellicor/text_report.h"

namespace {

// The figures of a statistic's null summary, in the order of the TSV columns
// and JSON fields SCORE_mean ... SCORE_p_empirical.
struct SummaryField {
  const char* name;
  double value;
};
std::array<SummaryField, 7> SummaryFields(const NullSummary& summary) {
  return {{{"mean", summary.mean},
           {"sd", summary.sd},
           {"z", summary.z},
           {"location", summary.gumbel.location},
           {"scale", summary.gumbel.scale},
           {"p", summary.gumbelP},
           {"p_empirical", summary.empiricalP}}};
}

class TsvWriter : public ResultWriter {
 public:
  TsvWriter(std::ostream& stream, const RunModel& runModel, bool withEvalues, bool withHeader,
            bool withSearch)
      : out(stream), model(runModel), evalues(withEvalues), header(withHeader), search(withSearch) {}

  void Begin() override {
    if (!header) return;
    const std::vector<std::string> columns = TsvColumns(model, evalues, search);
    for (std::size_t k = 0; k < columns.size(); ++k) out << (k ? "\t" : "") << columns[k];
    out << '\n';
  }

  void Pair(const PairLabel& label, const PairOutcome& outcome) override {
    if (!outcome.result) return;
    const PairResult& result = *outcome.result;
    std::visit(
        Overloaded{
            [&](const TemperatureResult& temperature) {
              for (const VellicorAt& row : temperature.vellicors) {  // a row per temperature of a scan
                Names(label);
                out << '\t' << FormatNumber(row.temperature) << '\t' << FormatNumber(row.vellicor) << '\t'
                    << temperature.optScore;
                if (temperature.wordLength) out << '\t' << *temperature.wordLength;
                const std::size_t k = static_cast<std::size_t>(&row - temperature.vellicors.data());
                if (search) {
                  const SearchFigures& figures = *temperature.search;
                  const bool own = !temperature.significance;  // with shuffles the E-values are theirs
                  out << '\t' << FormatNumber(figures.optScoreBits);
                  if (own) out << '\t' << FormatNumber(figures.optScoreEvalue);
                  out << '\t' << FormatNumber(figures.vellicorBits[k]);
                  if (own) out << '\t' << FormatNumber(figures.vellicorEvalue[k]);
                }
                if (temperature.significance) {
                  const Significance& significance = *temperature.significance;
                  out << '\t' << significance.shuffles;
                  for (const NullSummary* summary : {&significance.vellicor[k], &significance.optScore})
                    for (const SummaryField& field : SummaryFields(*summary))
                      out << '\t' << FormatNumber(field.value);
                  if (evalues)
                    out << '\t' << FormatNumber(significance.vellicor[k].gumbelP * significance.targets)
                        << '\t' << FormatNumber(significance.optScore.gumbelP * significance.targets);
                }
                if (temperature.alignment) AlignmentColumns(*temperature.alignment, label);
                out << '\n';
              }
            },
            [&](const KBestResult& kbest) {
              long long sum = 0;
              for (std::size_t i = 0; i < kbest.scores.size(); ++i) {
                sum += kbest.scores[i];
                Names(label);
                out << '\t' << i + 1 << '\t' << kbest.scores[i] << '\t' << sum;
                if (i < kbest.alignments.size()) AlignmentColumns(kbest.alignments[i], label);
                out << '\n';
              }
            },
            [&](const EntropyResult& entropy) {
              Names(label);
              out << '\t' << FormatNumber(entropy.score) << '\n';
            }},
        result);
  }

 private:
  void Names(const PairLabel& label) {
    out << label.query << '\t' << label.target << '\t' << label.querySequence.Length() << '\t'
        << label.targetSequence.Length();
  }

  void AlignmentColumns(const Alignment& alignment, const PairLabel& label) {
    const AlignmentSummary summary = SummarizeAlignment(alignment, label.querySequence, label.targetSequence,
                                                        model.matrix, model.open, model.ext);
    out << '\t' << summary.queryStart << '\t' << summary.queryEnd << '\t' << summary.targetStart << '\t'
        << summary.targetEnd << '\t' << FormatNumber(summary.identity) << '\t' << summary.cigar;
  }

  std::ostream& out;
  const RunModel& model;
  const bool evalues;  // the E-value columns: the run knows its targets
  const bool header;   // the column line
  const bool search;   // the E-values and bits without shuffles
};

// A number of the report as a JSON number: the report's digits, read back.
// Not a number and the infinities (a z-score over no spread) are null.
nlohmann::ordered_json ReportNumber(double value) {
  if (!std::isfinite(value)) return nullptr;
  return nlohmann::ordered_json::parse(FormatNumber(value));
}

// A statistic's null summary as the fields SCORE_mean, ... SCORE_p_empirical,
// and its E-value when the run knows its targets.
void AddSummary(nlohmann::ordered_json& object, const std::string& score, const NullSummary& summary,
                double targets) {
  for (const SummaryField& field : SummaryFields(summary))
    object[score + "_" + field.name] = ReportNumber(field.value);
  if (targets > 0)
    object[score == "vellicor" ? std::string("evalue") : score + "_evalue"] =
        ReportNumber(summary.gumbelP * targets);
}

class JsonWriter : public ResultWriter {
  // The vellicor's bits and E-value without shuffles (with shuffles the
  // E-value is theirs).
  static void AddSearch(nlohmann::ordered_json& object, const TemperatureResult& result, std::size_t k) {
    if (!result.search) return;
    object["vellicor_bits"] = ReportNumber(result.search->vellicorBits[k]);
    if (!result.significance) object["evalue"] = ReportNumber(result.search->vellicorEvalue[k]);
  }

  nlohmann::ordered_json AlignmentObject(const Alignment& alignment, const PairLabel& label) const {
    const AlignmentSummary summary = SummarizeAlignment(alignment, label.querySequence, label.targetSequence,
                                                        model.matrix, model.open, model.ext);
    return {{"score", alignment.score},
            {"query_start", summary.queryStart},
            {"query_end", summary.queryEnd},
            {"target_start", summary.targetStart},
            {"target_end", summary.targetEnd},
            {"identity", ReportNumber(summary.identity)},
            {"cigar", summary.cigar},
            {"aligned_query", summary.alignedFirst},
            {"aligned_target", summary.alignedSecond}};
  }

 public:
  JsonWriter(std::ostream& stream, const RunModel& runModel, const std::vector<std::string>& words,
             const std::string& programVersion, const SearchStatistics* statistics)
      : out(stream), model(runModel), commandLine(words), version(programVersion), search(statistics) {}

  void Begin() override {
    nlohmann::ordered_json run = {{"program", "vellicor"},
                                  {"version", version},
                                  {"command_line", commandLine},
                                  {"matrix", model.matrixName},
                                  {"open", model.open},
                                  {"ext", model.ext},
                                  {"mode", DescriptorOf(model.mode).name}};
    if (model.temperatures.size() > 1) {
      nlohmann::ordered_json temperatures = nlohmann::ordered_json::array();
      for (const double temperature : model.temperatures) temperatures.push_back(ReportNumber(temperature));
      run["temperatures"] = temperatures;
    } else if (DescriptorOf(model.mode).usesWeights) {
      run["temperature"] = ReportNumber(model.temperatures.front());
    }
    if (model.maxWord) {
      run["word"] = *model.maxWord;
      run["minw"] = model.minWord;
    }
    if (model.mode == Mode::kbest) run["kbest"] = model.kbest;
    if (search) {
      nlohmann::ordered_json vellicor = nlohmann::ordered_json::array();
      for (const ScoreStatistics& score : search->Vellicor()) vellicor.push_back(search->Method(score));
      run["statistics"] = {{"opt_score", search->Method(search->OptScore())},
                           {"vellicor", vellicor.size() == 1 ? vellicor[0] : vellicor}};
    }
    out << run.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }

  // One object per line: a pair's, or in a scan one per temperature, each
  // of the one shape a single temperature has (as TSV has a row each).
  void Pair(const PairLabel& label, const PairOutcome& outcome) override {
    nlohmann::ordered_json pair = {{"query", label.query},
                                   {"target", label.target},
                                   {"query_length", label.querySequence.Length()},
                                   {"target_length", label.targetSequence.Length()}};
    if (!outcome.result) {
      pair["error"] = outcome.error;
    } else if (const auto* temperature = std::get_if<TemperatureResult>(&*outcome.result)) {
      const Significance* significance = temperature->significance ? &*temperature->significance : nullptr;
      for (std::size_t k = 0; k < temperature->vellicors.size(); ++k) {
        nlohmann::ordered_json point = pair;
        point["temperature"] = ReportNumber(temperature->vellicors[k].temperature);
        point["vellicor"] = ReportNumber(temperature->vellicors[k].vellicor);
        AddSearch(point, *temperature, k);
        if (significance) AddSummary(point, "vellicor", significance->vellicor[k], significance->targets);
        point["opt_score"] = temperature->optScore;
        if (temperature->search) {
          point["opt_score_bits"] = ReportNumber(temperature->search->optScoreBits);
          if (!significance) point["opt_score_evalue"] = ReportNumber(temperature->search->optScoreEvalue);
        }
        if (significance) {
          point["shuffles"] = significance->shuffles;
          AddSummary(point, "opt_score", significance->optScore, significance->targets);
        }
        if (temperature->wordLength) point["word_length"] = *temperature->wordLength;
        if (temperature->alignment) point["alignment"] = AlignmentObject(*temperature->alignment, label);
        Line(point);
      }
      return;
    } else if (const auto* kbest = std::get_if<KBestResult>(&*outcome.result)) {
      pair["scores"] = kbest->scores;
      if (!kbest->alignments.empty()) {
        nlohmann::ordered_json alignments = nlohmann::ordered_json::array();
        for (const Alignment& alignment : kbest->alignments)
          alignments.push_back(AlignmentObject(alignment, label));
        pair["alignments"] = alignments;
      }
    } else if (const auto* entropy = std::get_if<EntropyResult>(&*outcome.result)) {
      pair["entropy_score"] = ReportNumber(entropy->score);
    }
    Line(pair);
  }

 private:
  void Line(const nlohmann::ordered_json& object) {
    // Invalid UTF-8 in a header is replaced, never a reason to stop.
    out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }

  std::ostream& out;
  const RunModel& model;
  const std::vector<std::string> commandLine;
  const std::string version;
  const SearchStatistics* search;
};

// The text report of a single pair: the report's header before the pair is
// computed, so that an error in the computation ends a report already headed.
class ReportWriter : public ResultWriter {
 public:
  ReportWriter(std::ostream& stream, const RunModel& runModel, bool verbose, const PairLabel& pair)
      : out(stream), model(runModel), header(verbose), label(pair) {}
  void Begin() override {
    if (!header) return;
    TextReport report(out);
    report.Header(label.querySequence, label.targetSequence, model);
    report.Algorithms(model);
  }
  void Pair(const PairLabel& pair, const PairOutcome& outcome) override {
    if (!outcome.result) std::rethrow_exception(outcome.exception);
    TextReport(out).Result(*outcome.result, pair, model);
  }

 private:
  std::ostream& out;
  const RunModel& model;
  const bool header;
  const PairLabel label;
};

class TextWriter : public ResultWriter {
 public:
  TextWriter(std::ostream& stream, const RunModel& runModel) : out(stream), model(runModel) {}
  void Begin() override {}
  void Pair(const PairLabel& label, const PairOutcome& outcome) override {
    if (!outcome.result) return;
    out << "#pair " << label.query << ' ' << label.target << '\n';
    TextReport(out).Result(*outcome.result, label, model);
  }

 private:
  std::ostream& out;
  const RunModel& model;
};

}  // namespace

std::vector<std::string> TsvColumns(const RunModel& model, bool evalues, bool search) {
  std::vector<std::string> columns{"query", "target", "query_length", "target_length"};
  const auto add = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) columns.emplace_back(name);
  };
  for (std::string& column : DescriptorOf(model.mode).tsvColumns(model)) columns.push_back(std::move(column));
  // A search's statistics without shuffles; with them, the E-values are the shuffles' (below).
  if (search) add({"opt_score_bits"});
  if (search && model.shuffles == 0) add({"opt_score_evalue"});
  if (search) add({"vellicor_bits"});
  if (search && model.shuffles == 0) add({"evalue"});
  if (model.shuffles > 0) {
    add({"shuffles"});
    for (const char* score : {"vellicor", "opt_score"})
      for (const SummaryField& field : SummaryFields(NullSummary{}))
        columns.push_back(std::string(score) + '_' + field.name);
    if (evalues) add({"evalue", "opt_score_evalue"});
  }
  if (model.align) add({"query_start", "query_end", "target_start", "target_end", "identity", "cigar"});
  return columns;
}

const std::vector<OutputFormat>& OutputFormats() {
  static const std::vector<OutputFormat> formats{
      {"text",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         if (run.reportPair) return std::make_unique<ReportWriter>(out, model, run.verbose, *run.reportPair);
         return std::make_unique<TextWriter>(out, model);
       }},
      {"tsv",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         return std::make_unique<TsvWriter>(out, model, run.evalues, run.tsvHeader, run.search != nullptr);
       }},
      {"json",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         return std::make_unique<JsonWriter>(out, model, run.commandLine, run.version, run.search);
       }},
  };
  return formats;
}

std::unique_ptr<ResultWriter> MakeResultWriter(const std::string& format, std::ostream& out,
                                               const RunModel& model, const RunDescription& run) {
  for (const OutputFormat& entry : OutputFormats())
    if (format == entry.name) return entry.make(out, model, run);
  return OutputFormats().front().make(out, model, run);  // the option takes only the names above
}
