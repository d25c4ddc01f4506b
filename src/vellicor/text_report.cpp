/*
 * Writes the description and the result of a single pair to one stream. Result picks the writer by
 * the kind of result and keeps a fixed order: the rows first, then the shuffle lines, then the
 * alignments. Header and Algorithms are separate calls that the caller places before it. Lines are
 * flushed as they are written, so what is already out survives an exception raised later.
 */
#include "vellicor/text_report.h"

#include <cstdio>
#include <string>

#include "traceback/alignment_summary.h"
#include "vellicor/number_format.h"

void TextReport::Header(const Sequence& first, const Sequence& second, const RunModel& model) {
  out << "#seq1:      " << first << std::endl;
  out << "#seq2:      " << second << std::endl;
  out << "#length1:   " << first.Length() << std::endl;
  out << "#length2:   " << second.Length() << std::endl;
  out << "#GapOpen:   " << model.open << std::endl;
  out << "#GapExt:    " << model.ext << std::endl;
  out << "#Scoring:   " << model.matrixName << std::endl;
}

void TextReport::Algorithms(const RunModel& model) {
  for (const AlgorithmLine& line : model.algorithms) {
    // Called for its effect alone: if the weights cannot be built, the exception leaves before
    // this line's name is written, while the names of earlier lines are already out.
    if (line.needsWeights) model.Weights();
    out << "#Algorithm: " << line.name << std::endl;
    out << std::endl;
  }
}

void TextReport::Result(const PairResult& result, const PairLabel& label, const RunModel& model) {
  // std::visit needs a branch for each kind of result, so a new alternative of PairResult must be
  // handled here before this compiles.
  std::visit(Overloaded{[&](const TemperatureResult& temperature) {
                          Temperature(temperature);
                          if (temperature.significance) SignificanceLines(temperature);
                          // The braces make a list of one, so that a single alignment takes the
                          // same path as the k-best list.
                          if (temperature.alignment) Alignments({*temperature.alignment}, label, model);
                        },
                        [&](const KBestResult& kbest) {
                          KBest(kbest);
                          if (!kbest.alignments.empty()) Alignments(kbest.alignments, label, model);
                        },
                        [&](const EntropyResult& entropy) { Entropy(entropy); }},
             result);
}

namespace {
// A length of 0 gives "0.0%" instead of a division by zero; 1 of 3 gives "33.3%".
std::string Percent(long count, long length) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", length > 0 ? 100.0 * static_cast<double>(count) / length : 0.0);
  return text;
}
}  // namespace

void TextReport::Alignments(const std::vector<Alignment>& alignments, const PairLabel& label,
                            const RunModel& model) {
  // Only "blocks" goes on to the code below. Of the other names, "blast" selects the BLAST layout
  // and whatever else arrives here gets the pair layout.
  if (model.alignFormat != "blocks") {
    const AlignmentHeading heading{label.query, label.target, model.matrixName, model.open, model.ext};
    const bool blast = model.alignFormat == "blast";
    // The query and target heading is written once, ahead of all the alignments of the pair.
    if (blast)
      out << std::endl
          << "Query= " << label.query << std::endl
          << "Length=" << label.querySequence.Length() << std::endl
          << std::endl
          << '>' << label.target << std::endl
          << "Length=" << label.targetSequence.Length() << std::endl;
    for (const Alignment& alignment : alignments) {
      out << std::endl;
      // The conditional yields one function pointer, so both formatters must keep the same
      // signature.
      out << (blast ? FormatAlignmentBlast : FormatAlignmentPair)(alignment, label.querySequence,
                                                                  label.targetSequence, model.matrix, heading)
          << std::flush;
    }
    return;
  }
  for (std::size_t k = 0; k < alignments.size(); ++k) {
    const Alignment& alignment = alignments[k];
    out << std::endl;
    out << "#Alignment " << k + 1 << ": score " << alignment.score;
    // An alignment without columns has no coordinates or shares to report, so it ends its line
    // here and skips the summary and the display.
    if (alignment.columns.empty()) {
      out << ", empty" << std::endl;
      continue;
    }
    const AlignmentSummary summary = SummarizeAlignment(alignment, label.querySequence, label.targetSequence,
                                                        model.matrix, model.open, model.ext);
    const long length = summary.length;
    // With a negative penalty the k-best engine may count one run of gaps as
    // several, each earning its opening: then the columns score less.
    if (summary.score != alignment.score) out << " (the columns score " << summary.score << ")";
    out << ", query " << summary.queryStart << '-' << summary.queryEnd << ", target " << summary.targetStart
        << '-' << summary.targetEnd << ", identities " << summary.identities << '/' << length << " ("
        << Percent(summary.identities, length) << "), similarities " << summary.similarities << '/' << length
        << " (" << Percent(summary.similarities, length) << "), gaps " << summary.gaps << '/' << length
        << " (" << Percent(summary.gaps, length) << ")" << std::endl;
    out << std::endl;
    out << FormatAlignment(alignment, label.querySequence, label.targetSequence, model.matrix, label.query,
                           label.target)
        << std::flush;
  }
}

void TextReport::Temperature(const TemperatureResult& result) {
  out << "#T          vellicor   opt_score" << std::endl;
  for (const VellicorAt& row : result.vellicors) {
    Field(out, row.temperature, 11);
    out << ' ';
    Field(out, row.vellicor, 12);
    out << ' ';
    // The optimal score does not depend on the temperature; it is repeated so that each row is
    // complete.
    Field(out, result.optScore, 12);
    if (result.wordLength) out << ' ' << *result.wordLength;
    out << std::endl;
  }
}

// The caller must have checked that significance is present, as Result does, because it is
// dereferenced unchecked.
void TextReport::SignificanceLines(const TemperatureResult& result) {
  const Significance& significance = *result.significance;
  // Decides both the extra heading and the extra column, which keeps the two in step.
  const bool evalues = significance.targets > 0;
  out << "#shuffles   " << significance.shuffles << std::endl;
  out << "#score      T           mean         sd           z            location     scale        p         "
         "   "
         "p_empirical";
  if (evalues) out << "  evalue";
  out << std::endl;
  const auto row = [&](const char* name, const std::string& temperature, const NullSummary& summary) {
    Field(out, name, 11);
    out << ' ';
    Field(out, temperature, 11);
    // The order of these values must match the column line above.
    for (const double value : {summary.mean, summary.sd, summary.z, summary.gumbel.location,
                               summary.gumbel.scale, summary.gumbelP}) {
      out << ' ';
      Field(out, value, 12);
    }
    out << ' ';
    // The last field of a row is written without fill. The empirical p is last here, but is padded
    // to 12 when an E-value follows it.
    if (!evalues) {
      Field(out, summary.empiricalP);
      out << std::endl;
      return;
    }
    Field(out, summary.empiricalP, 12);
    out << ' ';
    Field(out, significance.Evalue(summary));
    out << std::endl;
  };
  row("opt_score", "-", significance.optScore);
  // The summaries carry no temperature of their own; it is taken from the result row at the same
  // position, so both lists must have the same order.
  for (std::size_t k = 0; k < significance.vellicor.size(); ++k)
    row("vellicor", FormatNumber(result.vellicors[k].temperature), significance.vellicor[k]);
}

void TextReport::KBest(const KBestResult& result) {
  out << "#K          sum_of_kbest" << std::endl;
  long long sum = 0;  // K scores of up to 2^31 each cannot overflow this
  for (std::size_t i = 0; i < result.scores.size(); ++i) {
    // Each row shows the total so far, not the single score: scores 30, 12 and 7 print as 30, 42
    // and 49.
    sum += result.scores[i];
    Field(out, i + 1, 11);
    out << ' ';
    Field(out, sum, 12);
    out << std::endl;
  }
}

void TextReport::Entropy(const EntropyResult& result) {
  out << "#entr_score " << std::endl;
  // Goes straight to the stream, not through Field, so the score has no fill after it.
  out << result.score << std::endl;
}
