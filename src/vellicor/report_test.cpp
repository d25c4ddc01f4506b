/*
 * Pins the text report byte for byte, including trailing blanks and empty lines. Each test writes
 * into a string stream and compares the whole text, so a changed width, title or number format
 * shows up here.
 */
#include "vellicor/report.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(Report, TemperatureRowKeepsFillOfLastField) {
  std::ostringstream out;
  WriteTemperatureResult(out, 2, 45.3579, 42);
  EXPECT_EQ(out.str(), "#T          vellicor   opt_score\n2           45.3579      42          \n");
}

TEST(Report, NumbersUseDefaultFormatAndLongValuesStayWhole) {
  std::ostringstream out;
  WriteTemperatureResult(out, 0.25, 1e10, 1234567890);
  EXPECT_EQ(out.str(), "#T          vellicor   opt_score\n0.25        1e+10        1234567890  \n");
  std::ostringstream wide;
  // The first value takes 12 characters in a field of 11, so the rest of the row moves right by
  // one; nothing is cut off.
  WriteTemperatureResult(wide, 1.23456789e-300, -123456.789, -2147483647);
  EXPECT_EQ(wide.str(), "#T          vellicor   opt_score\n1.23457e-300 -123457      -2147483647 \n");
}

TEST(Report, WordRowAppendsLength) {
  std::ostringstream out;
  WriteWordResult(out, 2, 8.86531, 8, 2);
  // Twelve blanks follow the 8: eleven of fill and one separator.
  EXPECT_EQ(out.str(), "#T          vellicor   opt_score\n2           8.86531      8            2\n");
}

TEST(Report, KBestRunningSums) {
  std::ostringstream out;
  WriteKBestResult(out, {15, 5, 1});
  EXPECT_EQ(out.str(),
            "#K          sum_of_kbest\n"
            "1           15          \n"
            "2           20          \n"
            "3           21          \n");
  // No scores: the title is still written.
  std::ostringstream none;
  WriteKBestResult(none, {});
  EXPECT_EQ(none.str(), "#K          sum_of_kbest\n");
}

TEST(Report, HeaderAndAlgorithmLines) {
  ProteinSequence first, second;
  // Lower-case letters come out in upper case, and the matrix name keeps its trailing blank.
  first = "acd";
  second = "W";
  std::ostringstream out;
  WriteHeader(out, first, second, 11, 1, "BLOSUM62 ");
  WriteAlgorithm(out, "k-best-align");
  EXPECT_EQ(out.str(),
            "#seq1:      ACD\n#seq2:      W\n#length1:   3\n#length2:   1\n"
            "#GapOpen:   11\n#GapExt:    1\n#Scoring:   BLOSUM62 \n"
            "#Algorithm: k-best-align\n\n");
}

TEST(Report, EntropyLines) {
  std::ostringstream out;
  WriteEntropyResult(out, 1e10);
  EXPECT_EQ(out.str(), "#entr_score \n1e+10\n");
}
