#include "vellicor/result_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

#include "traceback/alignment_summary.h"
#include "vellicor/mode_table.h"
#include "vellicor/number_format.h"
#include "vellicor/output_columns.h"
#include "vellicor/text_report.h"

namespace {

// Each row of a pair's result (output_columns.h), its alignment summarized
// once for all the temperatures of a scan.
template <typename Visit>
void ForEachRow(const RunModel& model, const PairLabel& label, const PairResult& result, Visit&& visit) {
  const auto summarize = [&](const Alignment& alignment) {
    return SummarizeAlignment(alignment, label.querySequence, label.targetSequence, model.matrix, model.open,
                              model.ext);
  };
  std::visit(Overloaded{[&](const TemperatureResult& temperature) {
                          std::optional<AlignmentSummary> summary;
                          if (temperature.alignment) summary = summarize(*temperature.alignment);
                          for (std::size_t k = 0; k < temperature.vellicors.size(); ++k) {
                            ColumnRow row{label};
                            row.temperature = &temperature;
                            row.point = k;
                            row.alignment = summary ? &*summary : nullptr;
                            visit(row);
                          }
                        },
                        [&](const KBestResult& kbest) {
                          long long sum = 0;
                          for (std::size_t i = 0; i < kbest.scores.size(); ++i) {
                            sum += kbest.scores[i];
                            std::optional<AlignmentSummary> summary;
                            if (i < kbest.alignments.size()) summary = summarize(kbest.alignments[i]);
                            ColumnRow row{label};
                            row.kbest = &kbest;
                            row.rank = i;
                            row.sumOfKBest = sum;
                            row.alignment = summary ? &*summary : nullptr;
                            visit(row);
                          }
                        },
                        [&](const EntropyResult& entropy) {
                          ColumnRow row{label};
                          row.entropy = &entropy;
                          visit(row);
                        }},
             result);
}

// One row's cells, tab-separated; a row without an alignment has no
// alignment cells.
void WriteRow(std::ostream& out, const std::vector<const Column*>& columns, const ColumnRow& row) {
  bool first = true;
  for (const Column* column : columns) {
    if (column->source == ColumnSource::alignment && !row.alignment) continue;
    if (!first) out << '\t';
    first = false;
    column->write(out, row);
  }
  out << '\n';
}

// A pair's rows, gathered before they reach the output in one write: a row
// written cell by cell to the standard output costs a locked stdio call per
// cell, on the thread that every worker's outcome passes through. Its text
// keeps its storage from pair to pair.
class RowBuffer : public std::streambuf {
 public:
  std::string text;

 protected:
  int_type overflow(int_type letter) override {
    if (!traits_type::eq_int_type(letter, traits_type::eof()))
      text.push_back(traits_type::to_char_type(letter));
    return traits_type::not_eof(letter);
  }
  std::streamsize xsputn(const char* letters, std::streamsize count) override {
    text.append(letters, static_cast<std::size_t>(count));
    return count;
  }
};

// The tabular formats: tsv (a header line of column names, unless
// --no-header), blast6 (no header) and blast7 (BLAST+'s comment lines around
// each query's rows, which wait for the query's last pair).
class TableWriter : public ResultWriter {
 public:
  enum class Layout { tsv, blast6, blast7 };

  TableWriter(std::ostream& stream, const RunModel& runModel, const RunDescription& run, Layout kind)
      : out(stream),
        model(runModel),
        layout(kind),
        header(run.tsvHeader),
        version(run.version),
        database(run.database) {
    const ColumnRun columnRun{runModel, run.evalues, run.search != nullptr};
    const bool blast = kind != Layout::tsv;
    const char* format = kind == Layout::tsv ? "tsv" : kind == Layout::blast6 ? "blast6" : "blast7";
    if (blast && runModel.mode != Mode::temperature)
      throw CommandLineError(std::string("vellicor: --format ") + format +
                             " needs temperature mode (-t): its rows are the optimal alignment with the "
                             "optimal score's E-value and bits\n");
    if (!run.columns.empty()) {
      columns = PickColumns(run.columns, blast, columnRun);
      names = run.columns;
    } else if (blast) {
      // BLAST's columns are the same at every temperature of a scan.
      if (runModel.temperatures.size() > 1)
        throw CommandLineError(std::string("vellicor: --format ") + format +
                               " writes a row per pair: not with a temperature scan (--columns with "
                               "temperature and vellicor writes a row per temperature)\n");
      columns = PickColumns(BlastColumnWords(), true, columnRun, std::string("--format ") + format,
                            " (--columns picks others)");
    } else {
      columns = DefaultTsvColumns(columnRun);
    }
    if (names.empty())
      for (const Column* column : columns) names.push_back(column->name);
  }

  void Begin() override {
    if (layout != Layout::tsv || !header) return;
    for (std::size_t k = 0; k < names.size(); ++k) out << (k ? "\t" : "") << names[k];
    out << '\n';
  }

  void Pair(const PairLabel& label, const PairOutcome& outcome) override {
    if (layout == Layout::blast7) QueryBlock(label);
    if (!outcome.result) return;
    if (!outcome.formatted) {
      pairText.text.clear();
      hits += Rows(label, *outcome.result, pairRows);
      Put(pairText.text);
      return;
    }
    hits += outcome.formatted->rows;
    Put(outcome.formatted->text);
  }

  bool FormatAhead(const PairLabel& label, const PairResult& result, PairText& text) const override {
    RowBuffer buffer;
    std::ostream rows(&buffer);
    text.rows = Rows(label, result, rows);
    text.text = std::move(buffer.text);
    return true;
  }

  // A query all of whose pairs the hit list cut still has its block.
  void QueryEnd(const PairLabel& label) override {
    if (layout != Layout::blast7) return;
    QueryBlock(label);
    EndQuery();
  }

  void End() override {
    if (layout != Layout::blast7) return;
    EndQuery();
    out << "# VELLICOR processed " << queries << " queries\n";
  }

 private:
  // A pair's rows on `rows`, and their count.
  std::size_t Rows(const PairLabel& label, const PairResult& result, std::ostream& rows) const {
    std::size_t count = 0;
    ForEachRow(model, label, result, [&](const ColumnRow& row) {
      WriteRow(rows, columns, row);
      ++count;
    });
    return count;
  }

  // A pair's rows into the output, or into its query's block for blast7.
  void Put(const std::string& text) {
    if (layout == Layout::blast7)
      block << text;
    else
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  // blast7: the rows of the current query, a new block when the query changes.
  std::ostream& QueryBlock(const PairLabel& label) {
    if (query != &label.query) {
      EndQuery();
      query = &label.query;
      queryName = label.query;
      ++queries;
    }
    return block;
  }

  // As BLAST+ writes a query: the program, the query, the database, the
  // fields when there are hits, the number of hits, the rows.
  void EndQuery() {
    if (!query) return;
    out << "# VELLICOR " << version << "\n# Query: " << queryName << "\n# Database: " << database << '\n';
    if (hits > 0) {
      out << "# Fields: ";
      for (std::size_t k = 0; k < columns.size(); ++k)
        out << (k ? ", " : "") << (*columns[k]->field ? columns[k]->field : columns[k]->name.c_str());
      out << '\n';
    }
    out << "# " << hits << " hits found\n" << block.str();
    block.str("");
    hits = 0;
    query = nullptr;
  }

  std::ostream& out;
  const RunModel& model;
  const Layout layout;
  const bool header;  // tsv: the column line
  const std::string version, database;
  std::vector<const Column*> columns;
  std::vector<std::string> names;  // tsv's header: the --columns words as given, else the columns' names
  // blast7: the query being written, its name, its rows so far and their count.
  const std::string* query = nullptr;
  std::string queryName;
  std::ostringstream block;
  std::size_t hits = 0, queries = 0;
  // The current pair's rows, where no worker formatted them.
  RowBuffer pairText;
  std::ostream pairRows{&pairText};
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
                const Significance& significance) {
  for (const SummaryField& field : SummaryFields(summary))
    object[score + "_" + field.name] = ReportNumber(field.value);
  if (significance.targets > 0)
    object[score == "vellicor" ? std::string("evalue") : score + "_evalue"] =
        ReportNumber(significance.Evalue(summary));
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
        if (significance) AddSummary(point, "vellicor", significance->vellicor[k], *significance);
        point["opt_score"] = temperature->optScore;
        if (temperature->search) {
          point["opt_score_bits"] = ReportNumber(temperature->search->optScoreBits);
          if (!significance) point["opt_score_evalue"] = ReportNumber(temperature->search->optScoreEvalue);
        }
        if (significance) {
          point["shuffles"] = significance->shuffles;
          AddSummary(point, "opt_score", significance->optScore, *significance);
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
  std::vector<std::string> names;
  for (const Column* column : DefaultTsvColumns({model, evalues, search})) names.push_back(column->name);
  return names;
}

const std::vector<OutputFormat>& OutputFormats() {
  static const std::vector<OutputFormat> formats{
      {"text",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         if (run.reportPair) return std::make_unique<ReportWriter>(out, model, run.verbose, *run.reportPair);
         return std::make_unique<TextWriter>(out, model);
       },
       false},
      {"tsv",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         return std::make_unique<TableWriter>(out, model, run, TableWriter::Layout::tsv);
       },
       true},
      {"json",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         return std::make_unique<JsonWriter>(out, model, run.commandLine, run.version, run.search);
       },
       false},
      {"blast6",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         return std::make_unique<TableWriter>(out, model, run, TableWriter::Layout::blast6);
       },
       true},
      {"blast7",
       [](std::ostream& out, const RunModel& model,
          const RunDescription& run) -> std::unique_ptr<ResultWriter> {
         return std::make_unique<TableWriter>(out, model, run, TableWriter::Layout::blast7);
       },
       true},
  };
  return formats;
}

bool FormatIsTabular(const std::string& format) {
  for (const OutputFormat& entry : OutputFormats())
    if (format == entry.name) return entry.tabular;
  return false;
}

std::unique_ptr<ResultWriter> MakeResultWriter(const std::string& format, std::ostream& out,
                                               const RunModel& model, const RunDescription& run) {
  for (const OutputFormat& entry : OutputFormats())
    if (format == entry.name) return entry.make(out, model, run);
  return OutputFormats().front().make(out, model, run);  // the option takes only the names above
}
