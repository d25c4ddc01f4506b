#include "vellicor/text_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "seqtools/drand48.h"
#include "vellicor/number_format.h"

namespace {

std::string Report(const PairResult& result) {
  std::ostringstream out;
  const Options options;
  const RunModel model(options);
  const ProteinSequence none;
  const std::string first = "first", second = "second";
  TextReport(out).Result(result, PairLabel{first, second, none, none}, model);
  return out.str();
}

TEST(TextReport, TemperatureRowKeepsFillOfLastField) {
  EXPECT_EQ(Report(TemperatureResult{{{2, 45.3579}}, 42, {}, {}, {}, {}}),
            "#T          vellicor   opt_score\n2           45.3579      42          \n");
}

TEST(TextReport, NumbersUseDefaultFormatAndLongValuesStayWhole) {
  EXPECT_EQ(Report(TemperatureResult{{{0.25, 1e10}}, 1234567890, {}, {}, {}, {}}),
            "#T          vellicor   opt_score\n0.25        1e+10        1234567890  \n");
  EXPECT_EQ(Report(TemperatureResult{{{1.23456789e-300, -123456.789}}, -2147483647, {}, {}, {}, {}}),
            "#T          vellicor   opt_score\n1.23457e-300 -123457      -2147483647 \n");
}

// Not a number is "nan" with either sign bit, padded like any number.
TEST(NumberFormat, NotANumberIsNanWhateverItsSign) {
  for (const double value : {std::nan(""), -std::nan("")}) {
    EXPECT_EQ(FormatNumber(value), "nan");
    std::ostringstream field;
    Field(field, value, 5);
    field << '|';
    EXPECT_EQ(field.str(), "nan  |");
  }
  EXPECT_EQ(FormatNumber(-0.5), "-0.5");
}

// A double prints as the stream's default format prints it (the rule the
// text report has always had), over magnitudes, signs and infinities.
TEST(NumberFormat, DoublesPrintAsTheStreamPrintsThem) {
  DRand48 random(9);
  for (int i = 0; i < 20000; ++i) {
    const double value = (random.Next() - 0.5) * std::pow(10.0, std::floor(random.Next() * 80) - 40);
    std::ostringstream stream;
    stream << value;
    EXPECT_EQ(FormatNumber(value), stream.str());
  }
  for (const double value : {0.0, -0.0, 1e-5, 1e-4, 999999.0, 999999.5, 1e6, HUGE_VAL, -HUGE_VAL, 5e-324}) {
    std::ostringstream stream;
    stream << value;
    EXPECT_EQ(FormatNumber(value), stream.str());
  }
  // Near ties and powers of ten, where a conversion by scaled doubles must
  // give way to the exact one: a few steps of 1e-9 of the sixth digit from
  // halfway, and values next to 10^e and to 999999.5 * 10^(e-6).
  for (int e = -18; e <= 27; ++e)
    for (int i = 0; i < 40; ++i) {
      const double digits = 100000 + std::floor(random.Next() * 900000) + 0.5 + (i - 20) * 1e-9;
      for (const double value : {digits * std::pow(10.0, e - 5), -std::pow(10.0, e) * (1 + (i - 20) * 1e-16),
                                 999999.5 * std::pow(10.0, e - 6) * (1 + (i - 20) * 1e-16)}) {
        std::ostringstream stream;
        stream << value;
        EXPECT_EQ(FormatNumber(value), stream.str());
      }
    }
  // Halfway between two six-digit texts and a step to either side, where a
  // conversion that rounds its digits any other way would differ.
  for (int e = -320; e <= 300; e += 7)
    for (int i = 0; i < 30; ++i) {
      const double digits = 100000 + std::floor(random.Next() * 900000) + 0.5;
      const double halfway = digits * std::pow(10.0, e - 5);
      for (const double value : {halfway, std::nextafter(halfway, 0.0), std::nextafter(halfway, HUGE_VAL)}) {
        std::ostringstream stream;
        stream << value;
        EXPECT_EQ(FormatNumber(value), stream.str());
      }
    }
}

// PrintsAlike is FormatNumber's comparison, on numbers next to one another
// across rounding boundaries, signs, exponents and the non-finite ones.
TEST(NumberFormat, PrintsAlikeIsTheComparisonOfThePrintedTexts) {
  DRand48 random(5);
  for (int i = 0; i < 20000; ++i) {
    const double a = (random.Next() - 0.3) * std::pow(10.0, std::floor(random.Next() * 40) - 20);
    const double b = a * (1 + (random.Next() - 0.5) * std::pow(10.0, -std::floor(random.Next() * 12)));
    EXPECT_EQ(PrintsAlike(a, b), FormatNumber(a) == FormatNumber(b)) << a << " " << b;
  }
  for (const double x : {0.0, 1.0, 999999.5, 1e6, 123456.5, 0.0001, -2.5, HUGE_VAL, -HUGE_VAL, std::nan("")})
    for (const double y : {0.0, 1.0000001, 999999.4, 1e6, 123457.0, 0.00010000001, -2.5000001, HUGE_VAL})
      EXPECT_EQ(PrintsAlike(x, y), FormatNumber(x) == FormatNumber(y)) << x << " " << y;
}

TEST(TextReport, WordRowAppendsLength) {
  EXPECT_EQ(Report(TemperatureResult{{{2, 8.86531}}, 8, 2u, {}, {}, {}}),
            "#T          vellicor   opt_score\n2           8.86531      8            2\n");
}

TEST(TextReport, ScanWritesARowPerTemperature) {
  EXPECT_EQ(Report(TemperatureResult{{{0.5, 114.2}, {2, 130.75}}, 114, {}, {}, {}, {}}),
            "#T          vellicor   opt_score\n0.5         114.2        114         \n"
            "2           130.75       114         \n");
}

TEST(TextReport, KBestRunningSums) {
  EXPECT_EQ(Report(KBestResult{{15, 5, 1}, {}}),
            "#K          sum_of_kbest\n"
            "1           15          \n"
            "2           20          \n"
            "3           21          \n");
  EXPECT_EQ(Report(KBestResult{}), "#K          sum_of_kbest\n");
}

TEST(TextReport, HeaderAndAlgorithmLines) {
  ProteinSequence first, second;
  first = "acd";
  second = "W";
  Options options;
  options.mode = Mode::kbest;
  const RunModel model(options);
  std::ostringstream out;
  TextReport report(out);
  report.Header(first, second, model);
  report.Algorithms(model);
  EXPECT_EQ(out.str(),
            "#seq1:      ACD\n#seq2:      W\n#length1:   3\n#length2:   1\n"
            "#GapOpen:   11\n#GapExt:    1\n#Scoring:   blosum62\n"
            "#Algorithm: k-best-align\n\n");
}

// Shuffle mode names its algorithm before the weights exist: a temperature
// at which they leave the range ends the report after that first line.
TEST(TextReport, ShuffleWritesItsFirstAlgorithmLineBeforeTheWeights) {
  Options options;
  options.mode = Mode::shuffle;
  options.temperatures = {0.0};
  const RunModel model(options);
  std::ostringstream out;
  EXPECT_THROW(TextReport(out).Algorithms(model), XdoubleRangeError);
  EXPECT_EQ(out.str(), "#Algorithm: finite-temper-align shuffled\n\n");
  options.mode = Mode::temperature;
  const RunModel temperatureModel(options);
  std::ostringstream none;
  EXPECT_THROW(TextReport(none).Algorithms(temperatureModel), XdoubleRangeError);
  EXPECT_EQ(none.str(), "");
}

TEST(TextReport, EntropyLines) { EXPECT_EQ(Report(EntropyResult{1e10}), "#entr_score \n1e+10\n"); }

}  // namespace
