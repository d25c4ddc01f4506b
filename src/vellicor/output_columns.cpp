/*
 * Builds one table of output columns, each with its name, an optional BLAST name, the source its
 * value comes from and a function that prints its cell, and chooses from that table for a run. The
 * table is made once and shared, so the selections are lists of pointers into it. A default
 * selection keeps the columns whose source applies to the run; a selection by words looks each
 * word up in two families of names, the program's own and BLAST's. ColumnApplies is the gate
 * between the two halves: the cell functions dereference parts of a row unchecked, so a column
 * should be printed only for a run it applies to.
 */
#include "vellicor/output_columns.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "vellicor/number_format.h"

// The position in this array is the field index that SummaryCell takes as a template argument, and
// its order is the order of the columns. A field added here needs the new array size in the return
// type; the columns for both scores then follow by themselves.
std::array<SummaryField, 7> SummaryFields(const NullSummary& summary) {
  return {{{"mean", summary.mean},
           {"sd", summary.sd},
           {"z", summary.z},
           {"location", summary.gumbel.location},
           {"scale", summary.gumbel.scale},
           {"p", summary.gumbelP},
           {"p_empirical", summary.empiricalP}}};
}

namespace {

// Neither accessor checks what it dereferences. They rely on ColumnApplies having admitted the
// search columns only for a run with a search, and the shuffle columns only for a run with
// shuffles.
const SearchFigures& Search(const ColumnRow& row) { return *row.temperature->search; }
const Significance& Shuffles(const ColumnRow& row) { return *row.temperature->significance; }

// The gap runs of an alignment, as BLAST counts its gap opens: each maximal
// run of one kind, so a query gap beside a target gap opens twice (as the
// score counts them).
long GapOpens(const AlignmentSummary& summary) {
  // Counts operation letters and ignores the lengths before them, which is right as long as the
  // cigar writes one letter per run: 5M2I1D4M gives 2 opens, though 3 positions are gaps.
  return static_cast<long>(std::count_if(summary.cigar.begin(), summary.cigar.end(),
                                         [](char op) { return op == 'I' || op == 'D'; }));
}

// Field and score are template arguments, so each instantiation is a plain function with the same
// parameters as the table's lambdas and needs no captured state.
template <std::size_t Field, bool OfVellicor>
void SummaryCell(std::ostream& out, const ColumnRow& row) {
  const Significance& significance = Shuffles(row);
  // The vellicor summaries are one per temperature, picked by the row's point; the optimal score
  // has a single summary, which every point of a pair repeats.
  const NullSummary& summary = OfVellicor ? significance.vellicor[row.point] : significance.optScore;
  out << FormatNumber(SummaryFields(summary)[Field].value);
}

// The comma fold appends one column per index, left to right, so the columns keep the order of
// SummaryFields. Only the names are read from the default-made summary: index 2 gives "vellicor_z"
// or "opt_score_z".
template <bool OfVellicor, std::size_t... Fields>
void AddSummaryColumns(std::vector<Column>& columns, std::index_sequence<Fields...>) {
  const char* score = OfVellicor ? "vellicor" : "opt_score";
  (columns.push_back({std::string(score) + '_' + SummaryFields(NullSummary{})[Fields].name, nullptr, "",
                      ColumnSource::shuffles, true, SummaryCell<Fields, OfVellicor>}),
   ...);
}

// Row order matters twice: it is the order of the default columns, and Find returns the first
// match. Two names, "evalue" and "opt_score_evalue", stand in two rows each, once from the search
// and once from the shuffles. Their sources exclude each other, one requiring zero shuffles and
// the other more than zero, so at most one row of each name applies to a run.
std::vector<Column> MakeColumns() {
  using S = ColumnSource;
  std::vector<Column> columns{
      {"query", "qseqid", "query acc.ver", S::pair, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.label.query; }},
      {"target", "sseqid", "subject acc.ver", S::pair, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.label.target; }},
      {"query_length", "qlen", "query length", S::pair, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.label.querySequence.Length(); }},
      {"target_length", "slen", "subject length", S::pair, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.label.targetSequence.Length(); }},
      {"temperature", nullptr, "", S::temperature, true,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(row.temperature->vellicors[row.point].temperature);
       }},
      {"vellicor", nullptr, "", S::temperature, true,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(row.temperature->vellicors[row.point].vellicor);
       }},
      {"opt_score", "score", "score", S::temperature, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.temperature->optScore; }},
      {"word_length", nullptr, "", S::word, true,
       [](std::ostream& out, const ColumnRow& row) { out << *row.temperature->wordLength; }},
      {"rank", nullptr, "", S::kbest, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.rank + 1; }},
      {"score", nullptr, "", S::kbest, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.kbest->scores[row.rank]; }},
      {"sum_of_kbest", nullptr, "", S::kbest, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.sumOfKBest; }},
      {"entropy_score", nullptr, "", S::entropy, true,
       [](std::ostream& out, const ColumnRow& row) { out << FormatNumber(row.entropy->score); }},
      // A search's statistics without shuffles; with them, the E-values are the shuffles' (below).
      {"opt_score_bits", "bitscore", "bit score", S::searchBits, true,
       [](std::ostream& out, const ColumnRow& row) { out << FormatNumber(Search(row).optScoreBits); }},
      {"opt_score_evalue", "evalue", "evalue", S::searchEvalues, true,
       [](std::ostream& out, const ColumnRow& row) { out << FormatNumber(Search(row).optScoreEvalue); }},
      {"vellicor_bits", nullptr, "", S::searchBits, true,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(Search(row).vellicorBits[row.point]);
       }},
      {"evalue", nullptr, "", S::searchEvalues, true,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(Search(row).vellicorEvalue[row.point]);
       }},
      {"shuffles", nullptr, "", S::shuffles, true,
       [](std::ostream& out, const ColumnRow& row) { out << Shuffles(row).shuffles; }},
  };
  // The count is taken from the array type without calling the function, so it cannot drift from
  // SummaryFields. Seven fields for two scores make 14 columns.
  constexpr std::size_t fields = std::tuple_size_v<decltype(SummaryFields(NullSummary{}))>;
  AddSummaryColumns<true>(columns, std::make_index_sequence<fields>{});
  AddSummaryColumns<false>(columns, std::make_index_sequence<fields>{});
  // A second list, because the generated summary columns have to land between the shuffle count
  // and these rows.
  const std::vector<Column> rest{
      {"evalue", nullptr, "", S::shuffleEvalues, true,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(Shuffles(row).Evalue(Shuffles(row).vellicor[row.point]));
       }},
      {"opt_score_evalue", "evalue", "evalue", S::shuffleEvalues, true,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(Shuffles(row).Evalue(Shuffles(row).optScore));
       }},
      // The alignment, 1-based inclusive coordinates (BLAST's too).
      {"query_start", "qstart", "q. start", S::alignment, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->queryStart; }},
      {"query_end", "qend", "q. end", S::alignment, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->queryEnd; }},
      {"target_start", "sstart", "s. start", S::alignment, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->targetStart; }},
      {"target_end", "send", "s. end", S::alignment, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->targetEnd; }},
      {"identity", nullptr, "", S::alignment, true,
       [](std::ostream& out, const ColumnRow& row) { out << FormatNumber(row.alignment->identity); }},
      {"cigar", nullptr, "", S::alignment, true,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->cigar; }},
      // BLAST's own, named alike in both families.
      {"pident", "pident", "% identity", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) { out << FormatNumber(row.alignment->identityPercent); }},
      {"length", "length", "alignment length", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->length; }},
      {"mismatch", "mismatch", "mismatches", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) {
         // Aligned pairs that are not identical, similar ones included: a length of 50 with 40
         // identities and 4 gaps gives 6.
         out << row.alignment->length - row.alignment->identities - row.alignment->gaps;
       }},
      {"gapopen", "gapopen", "gap opens", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) { out << GapOpens(*row.alignment); }},
      {"gaps", "gaps", "gaps", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->gaps; }},
      {"nident", "nident", "identical", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->identities; }},
      {"positive", "positive", "positives", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) { out << row.alignment->similarities; }},
      {"ppos", "ppos", "% positives", S::alignment, false,
       [](std::ostream& out, const ColumnRow& row) {
         out << FormatNumber(row.alignment->similarityPercent);
       }},
  };
  columns.insert(columns.end(), rest.begin(), rest.end());
  return columns;
}

// What each source needs, in the refusal of a column that does not apply.
const char* Needs(ColumnSource source) {
  // The texts restate the conditions of ColumnApplies in terms of options, so a change to one
  // needs the same change in the other.
  switch (source) {
    case ColumnSource::pair:
      // PickColumns does not get here, since a pair column applies to every run.
      return "nothing";
    case ColumnSource::temperature:
      return "temperature or shuffle mode (-t, --shuffle)";
    case ColumnSource::word:
      return "--word";
    case ColumnSource::kbest:
      return "k-best mode (-k)";
    case ColumnSource::entropy:
      return "entropy mode (--entropy)";
    case ColumnSource::searchBits:
      return "a search in temperature mode (-t with --query/--target or --all-vs-all)";
    case ColumnSource::searchEvalues:
      // Names both ways to get E-values because a refused "evalue" is reported through the first
      // row of that name, which is the search's, even when the run has shuffles.
      return "a search in temperature mode (-t with --query/--target or --all-vs-all; with --shuffles, "
             "--query/--target)";
    case ColumnSource::shuffles:
      return "--shuffles";
    case ColumnSource::shuffleEvalues:
      return "--shuffles in a search with --query/--target";
    case ColumnSource::alignment:
      return "the gapped alignment (temperature mode without --word, or k-best mode)";
  }
  return "";
}

// A column without a BLAST name matches nothing in that family; the null test must come before the
// comparison with the string.
bool Named(const Column& column, const std::string& word, bool blastName) {
  if (!blastName) return column.name == word;
  return column.blastName != nullptr && word == column.blastName;
}

// The first column of the table named `word` in one family's names, among
// those that apply to `run` if `applying`.
const Column* Find(const std::string& word, bool blastName, const ColumnRun* run) {
  // The family can change the meaning of a word: "evalue" is the vellicor's E-value among the
  // program's own names, but the optimal score's among BLAST's. A null run lifts the filter.
  for (const Column& column : ColumnTable())
    if (Named(column, word, blastName) && (!run || ColumnApplies(column.source, *run))) return &column;
  return nullptr;
}
}  // namespace

const std::vector<Column>& ColumnTable() {
  // Built on the first call and constant afterwards, which keeps the column pointers handed out by
  // the functions below valid.
  static const std::vector<Column> columns = MakeColumns();
  return columns;
}

bool ColumnApplies(ColumnSource source, const ColumnRun& run) {
  const RunModel& model = run.model;
  switch (source) {
    case ColumnSource::pair:
      return true;
    case ColumnSource::temperature:
      return model.mode == Mode::temperature || model.mode == Mode::shuffle;
    case ColumnSource::word:
      return model.maxWord.has_value();
    case ColumnSource::kbest:
      return model.mode == Mode::kbest;
    case ColumnSource::entropy:
      return model.mode == Mode::entropy;
    case ColumnSource::searchBits:
      // Bit scores stay available when a search also has shuffles; only the search's E-values give
      // way to the shuffles'.
      return run.search;
    case ColumnSource::searchEvalues:
      return run.search && model.shuffles == 0;
    case ColumnSource::shuffles:
      return model.shuffles > 0;
    case ColumnSource::shuffleEvalues:
      return model.shuffles > 0 && run.evalues;
    case ColumnSource::alignment:
      // Says whether an alignment can exist for the model, not whether it was asked for;
      // DefaultTsvColumns adds that second condition.
      return (model.mode == Mode::temperature && !model.maxWord) || model.mode == Mode::kbest;
  }
  return false;
}

// Alignment columns join the defaults only when alignments are requested, though naming one
// explicitly works without that.
std::vector<const Column*> DefaultTsvColumns(const ColumnRun& run) {
  std::vector<const Column*> columns;
  for (const Column& column : ColumnTable())
    if (column.tsv && ColumnApplies(column.source, run) &&
        (column.source != ColumnSource::alignment || run.model.align))
      columns.push_back(&column);
  return columns;
}

// The twelve default columns of BLAST's tabular output, in its order.
const std::vector<std::string>& BlastColumnWords() {
  static const std::vector<std::string> words{"qseqid", "sseqid", "pident", "length", "mismatch", "gapopen",
                                              "qstart", "qend",   "sstart", "send",   "evalue",   "bitscore"};
  return words;
}

std::vector<std::string> ColumnWords(const std::string& list) {
  std::vector<std::string> words;
  std::string word;
  // The space added at the end flushes the last word. Empty pieces are dropped, so "a,,b c" gives
  // a, b and c, and a blank list gives no words.
  for (const char letter : list + ' ') {
    if (letter == ',' || letter == ' ' || letter == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += letter;
    }
  }
  return words;
}

namespace {
// Lists each name once, in table order, since the families share names such as "pident" and some
// names have two rows.
std::string ValidNames() {
  std::vector<std::string> names;
  for (const Column& column : ColumnTable())
    for (const char* name : {column.name.c_str(), column.blastName})
      if (name && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}
}  // namespace

UnknownColumn::UnknownColumn(const std::string& word)
    : CommandLineError("vellicor: --columns: no column named '" + word + "' (the columns: " + ValidNames() +
                       ")\n") {}

ColumnDoesNotApply::ColumnDoesNotApply(const std::string& context, const std::string& word,
                                       ColumnSource source, const std::string& hint)
    : CommandLineError("vellicor: " + context + ": " + word + " needs " + Needs(source) + hint + "\n") {}

// Returns one column per word, in the order given, repeats included. The preferred family is tried
// first, then the other, both limited to columns that apply. With the program's own names in
// temperature mode, "score" finds the k-best column, which does not apply, and so falls through to
// BLAST's "score", the opt_score column.
std::vector<const Column*> PickColumns(const std::vector<std::string>& words, bool blastFamily,
                                       const ColumnRun& run, const std::string& context,
                                       const std::string& hint) {
  std::vector<const Column*> columns;
  for (const std::string& word : words) {
    const Column* column = Find(word, blastFamily, &run);
    if (!column) column = Find(word, !blastFamily, &run);
    if (!column) {
      // Searching again without the run tells a misspelt word from a real column this run cannot
      // fill.
      const Column* named = Find(word, blastFamily, nullptr);
      if (!named) named = Find(word, !blastFamily, nullptr);
      if (!named) throw UnknownColumn(word);
      throw ColumnDoesNotApply(context, word, named->source, hint);
    }
    columns.push_back(column);
  }
  return columns;
}

// Tries both families because PickColumns may settle on either. Unknown words are passed over
// here; PickColumns is what refuses them.
bool ColumnsNeedAlignment(const std::vector<std::string>& words) {
  for (const std::string& word : words)
    for (const bool blastName : {false, true})
      if (const Column* column = Find(word, blastName, nullptr))
        if (column->source == ColumnSource::alignment) return true;
  return false;
}
