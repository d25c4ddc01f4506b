/*
 * Checks the record reader against tables of small inputs, and against two pieces of code that
 * must agree with it: the pair reader and LooksLikeNucleotides. Each table has a struct holding an
 * input and its expected result, a PrintTo that describes a row in failure output, and a
 * parameterised test that runs once per row. Inputs are strings read through an istringstream, or
 * gzip data unpacked by an InputSource. The reader's counts cover just the records read so far, so
 * totals are looked at after Next has returned false. The random tests use fixed seeds, which lets
 * a failing trial be repeated.
 */
#include "seqio/record_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "seqio/gzip_testing.h"
#include "seqio/input_source.h"
#include "vellicor/pair_reader.h"

namespace {
// Goes through the sequence's stream output, so the codes come back as the alphabet's upper-case
// letters; expected strings are therefore upper case even where the input is not.
std::string Letters(const Sequence& sequence) {
  std::ostringstream text;
  text << sequence;
  return text.str();
}

// What one record must come out as. The record's number is not stored, since it follows from the
// position in Layout::records.
struct Expected {
  std::string id, description;
  std::size_t headerLine;
  std::string letters;
};

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores. An empty `records` means that the first call of Next must
// return false.
struct Layout {
  const char* name;
  std::string text;
  std::vector<Expected> records;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Layout; without it a failing row would be printed as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.name << ", " << layout.records.size() << " records";
}

std::vector<Layout> Layouts() {
  return {
      {"TwoRecords", ">a first one\nACD\n>b\nWY\n", {{"a", "first one", 1, "ACD"}, {"b", "", 3, "WY"}}},
      {"TextBeforeTheFirstHeader", "junk J!\n\n>x  desc  \nAC\n", {{"x", "desc", 3, "AC"}}},
      {"CrLf", ">a d\r\nAC\r\nD\r\n>b\r\nWY\r\n", {{"a", "d", 1, "ACD"}, {"b", "", 4, "WY"}}},
      {"LoneCr", ">a\rAC\rD\r>b\rWY", {{"a", "", 1, "ACD"}, {"b", "", 4, "WY"}}},
      {"MixedLineEnds", ">a\r\n\rAC\n\n\r\n>b\n", {{"a", "", 1, "AC"}, {"b", "", 6, ""}}},
      {"HeaderInMidLine", ">a\nAC>x y\nDE\n", {{"a", "", 1, "AC"}, {"x", "y", 2, "DE"}}},
      {"CaseAndBlanks", ">a\na c d\te\n\v\fK\n", {{"a", "", 1, "ACDEK"}}},
      {"EmptyRecords", ">a\n>b\n\n>c\nK", {{"a", "", 1, ""}, {"b", "", 2, ""}, {"c", "", 4, "K"}}},
      {"BlanksAroundHeaderWords", ">  id   two  words \t\nA", {{"id", "two  words", 1, "A"}}},
      {"EmptyHeader", ">\nAC", {{"", "", 1, "AC"}}},
      {"HeaderAtTheEnd", "\n\n>a", {{"a", "", 3, ""}}},
      {"AmbiguityAndGap", ">a\nBZX-bzx\n", {{"a", "", 1, "BZX-BZX"}}},
      {"TabInHeader", ">a\tb c\nW", {{"a", "b c", 1, "W"}}},
      {"NoHeader", "ACDEF\nGH\n", {}},
      {"Empty", "", {}},
  };
}

class RecordLayout : public testing::TestWithParam<Layout> {};

TEST_P(RecordLayout, NamesNumbersAndLetters) {
  const Layout& layout = GetParam();
  std::istringstream input(layout.text);
  RecordReader reader(input, "in.fa");
  SequenceRecord record;
  std::size_t count = 0;
  while (reader.Next(record)) {
    // Must stop the test rather than just record a failure: a surplus record would otherwise index
    // past the end of the expected ones.
    ASSERT_LT(count, layout.records.size());
    const Expected& expected = layout.records[count];
    // `expected` was taken with the old count, so the increment can serve here both as the 1-based
    // number to compare with and as the step to the next row.
    EXPECT_EQ(record.number, ++count);
    EXPECT_EQ(record.id, expected.id);
    EXPECT_EQ(record.description, expected.description);
    EXPECT_EQ(record.headerLine, expected.headerLine) << record.id;
    EXPECT_EQ(Letters(record.sequence), expected.letters) << record.id;
  }
  // Catches a reader that stops early, which the loop above cannot notice. The further call of
  // Next then checks that the end is lasting.
  EXPECT_EQ(count, layout.records.size());
  EXPECT_FALSE(reader.Next(record));
  EXPECT_EQ(reader.Counts().records, layout.records.size());
  EXPECT_EQ(reader.Counts().sawHeader, !layout.records.empty());
  std::size_t empty = 0;
  // Adds a bool, 0 or 1, for each expected record. EmptyRecords gives 2, because ">a" and ">b"
  // have no letters while ">c" has one.
  for (const Expected& expected : layout.records) empty += expected.letters.empty();
  EXPECT_EQ(reader.Counts().withoutLetters, empty);
  EXPECT_EQ(reader.Counts().skipped, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordLayout, testing::ValuesIn(Layouts()),
                         [](const testing::TestParamInfo<Layout>& test) { return test.param.name; });

// The two flags together separate three situations: nothing but blanks (neither flag), text
// without any header (sawText alone), and a FASTA input (both).
struct Presence {
  const char* name;
  std::string text;
  bool sawHeader, sawText;
};
void PrintTo(const Presence& presence, std::ostream* out) {
  *out << presence.name << (presence.sawHeader ? ", a header" : ", no header")
       << (presence.sawText ? ", text" : ", no text");
}

class RecordPresence : public testing::TestWithParam<Presence> {};

TEST_P(RecordPresence, TellsAHeaderlessInputFromAnEmptyOne) {
  std::istringstream input(GetParam().text);
  RecordReader reader(input, "in.fa");
  SequenceRecord record;
  // The records themselves do not matter here; the loop only drives the reader to the end, so that
  // the flags describe the whole input.
  while (reader.Next(record)) {
  }
  EXPECT_EQ(reader.Counts().sawHeader, GetParam().sawHeader);
  EXPECT_EQ(reader.Counts().sawText, GetParam().sawText);
}

// The row Header has no sequence letters and still expects sawText: the header itself counts as
// text. LettersWithoutHeader yields no record at all, yet its ignored letters must set the flag.
INSTANTIATE_TEST_SUITE_P(Table, RecordPresence,
                         testing::Values(Presence{"Empty", "", false, false},
                                         Presence{"OnlyBlanks", " \n\r\n\t", false, false},
                                         Presence{"LettersWithoutHeader", "ACDEF\n", false, true},
                                         Presence{"Header", ">a\n", true, true},
                                         Presence{"TextThenHeader", "x\n>a\nAC", true, true}),
                         [](const testing::TestParamInfo<Presence>& test) { return test.param.name; });

// `record` and `line` repeat what the message says, because the error also carries them as fields
// and the two could drift apart.
struct Refusal {
  const char* name;
  std::string text;
  std::size_t record, line;
  std::string message;
};
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name << ": " << refusal.message; }

class RecordRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(RecordRefusal, NamesFileRecordIdLineAndCharacter) {
  const Refusal& refusal = GetParam();
  std::istringstream input(refusal.text);
  RecordReader reader(input, "in.fa");
  SequenceRecord record;
  std::size_t before = 0;
  try {
    while (reader.Next(record)) ++before;
    // Reached only when the loop ends without a throw. It does not end the test, so the checks
    // after the try block still run and add to the report.
    ADD_FAILURE() << "no error";
  } catch (const RecordReader::InvalidCharacter& error) {
    EXPECT_EQ(error.Message(), refusal.message);
    EXPECT_EQ(error.record, refusal.record);
    EXPECT_EQ(error.line, refusal.line);
  }
  // The refused record must not be returned, not even in part: with the bad character in record 3,
  // exactly 2 calls of Next succeed.
  EXPECT_EQ(before, refusal.record - 1);
  EXPECT_FALSE(reader.Next(record));  // stopped for good
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordRefusal,
    testing::Values(Refusal{"SecondRecord", ">a\nAC\n>b x\nWJ\n", 2, 4,
                            "vellicor: in.fa record 2 (b), line 4: invalid character 'J'"},
                    Refusal{"FirstLetter", ">p1 desc\nOK\n", 1, 2,
                            "vellicor: in.fa record 1 (p1), line 2: invalid character 'O'"},
                    Refusal{"Digit", ">a\n\n\nAC1\n", 1, 4,
                            "vellicor: in.fa record 1 (a), line 4: invalid character '1'"},
                    Refusal{"Uracil", ">rna\nACGU\n", 1, 2,
                            "vellicor: in.fa record 1 (rna), line 2: invalid character 'U'"},
                    Refusal{"HighByte", ">a\nA\xff\n", 1, 2,
                            "vellicor: in.fa record 1 (a), line 2: invalid character '\\xff'"},
                    Refusal{"NulByte", std::string(">a\nA\0", 5), 1, 2,
                            "vellicor: in.fa record 1 (a), line 2: invalid character '\\x00'"},
                    Refusal{"AfterCrLf", ">a\r\nAC\r\nD*\r\n", 1, 3,
                            "vellicor: in.fa record 1 (a), line 3: invalid character '*'"},
                    Refusal{"AfterLoneCr", ">a\rAC\rD.", 1, 3,
                            "vellicor: in.fa record 1 (a), line 3: invalid character '.'"},
                    Refusal{"EmptyId", ">\nA?", 1, 2,
                            "vellicor: in.fa record 1 (), line 2: invalid character '?'"},
                    Refusal{"ThirdRecord", ">a\nA\n>b\nC\n>c\nD\nE\n#", 3, 8,
                            "vellicor: in.fa record 3 (c), line 8: invalid character '#'"}),
    [](const testing::TestParamInfo<Refusal>& test) { return test.param.name; });

TEST(RecordReader, SkipModeReportsEachDroppedRecordAndGoesOn) {
  std::istringstream input(">a\nAC\n>b\nAJK\nLL\n>c one\nW\n>d\n1\n>e\r\nKK\r\n");
  std::vector<std::string> messages;
  RecordReader reader(input, "q.fa", [&](const RecordReader::InvalidCharacter& error) {
    messages.push_back(error.Message());
  });
  SequenceRecord record;
  std::vector<std::string> kept;
  while (reader.Next(record)) {
    kept.push_back(record.id + "#" + std::to_string(record.number) + "@" + std::to_string(record.headerLine) +
                   "=" + Letters(record.sequence));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"a#1@1=AC", "c#3@6=W", "e#5@10=KK"}));
  EXPECT_EQ(messages,
            (std::vector<std::string>{"vellicor: q.fa record 2 (b), line 4: invalid character 'J'",
                                      "vellicor: q.fa record 4 (d), line 9: invalid character '1'"}));
  EXPECT_EQ(reader.Counts().records, 5u);
  EXPECT_EQ(reader.Counts().skipped, 2u);
}

// With no later '>' to resume at, the call that drops b has nothing left to return. It must tell
// the handler once and give false, not hand out b with the 'A' read before the '!'.
TEST(RecordReader, SkipModeAtTheEndOfTheInput) {
  std::istringstream input(">a\nAC\n>b\nA!");
  std::size_t skipped = 0;
  RecordReader reader(input, "q.fa", [&](const RecordReader::InvalidCharacter&) { ++skipped; });
  SequenceRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.id, "a");
  EXPECT_FALSE(reader.Next(record));
  EXPECT_EQ(skipped, 1u);
}

TEST(RecordReader, LongHeadersAreReadWholeAndKeptInPart) {
  const std::string longId(100000, 'x');
  std::istringstream input(">" + longId + " tail\nAC\n>b\nW\n");
  RecordReader reader(input, "in.fa");
  SequenceRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.id, std::string(65536, 'x'));
  EXPECT_EQ(record.description, "");
  EXPECT_EQ(Letters(record.sequence), "AC");
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.id, "b");
  EXPECT_EQ(record.headerLine, 3u);
}

TEST(RecordReader, ReadAllRecordsGivesEveryRecordInOrder) {
  std::istringstream input(">a\nAC\n>b\n>c\nWY\n");
  const std::vector<SequenceRecord> records = ReadAllRecords(input, "in.fa");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].id, "a");
  EXPECT_EQ(Letters(records[0].sequence), "AC");
  // A record without letters keeps its place in the vector, so the index stays one less than the
  // record's number.
  EXPECT_EQ(records[1].sequence.Length(), 0u);
  EXPECT_EQ(records[2].number, 3u);
  EXPECT_EQ(Letters(records[2].sequence), "WY");
  // The first record here is valid and "ZZ" is too; the '9' in the second makes the whole call
  // throw, so the caller gets no partial vector.
  std::istringstream bad(">a\nAC\n>b\nZZ9\n");
  EXPECT_THROW(ReadAllRecords(bad, "in.fa"), RecordReader::InvalidCharacter);
}

TEST(RecordReader, StreamsManyRecordsFromGzippedStandardInput) {
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += ">r" + std::to_string(i) + " n\nACDEFGHIKLMNPQRSTVWY\nKK\n";
  const std::string packed = Gzip(text);
  std::istringstream standardInput(packed);
  InputSource source("-", standardInput);
  RecordReader reader(source.Stream(), source.Name());
  SequenceRecord record;
  std::size_t count = 0;
  while (reader.Next(record)) {
    ++count;
    ASSERT_EQ(record.id, "r" + std::to_string(count));
    ASSERT_EQ(record.headerLine, 3 * count - 2);
    ASSERT_EQ(record.sequence.Length(), 22u);
  }
  EXPECT_EQ(count, 2000u);
}

// The record reader and the pair reader on the same text: the first two
// records hold the pair's two sequences, and a refused character in them is
// refused by both, the same character. Texts are random over a hostile mix
// of letters, headers, line ends, blanks and refused bytes.
TEST(RecordReader, FirstTwoRecordsAreThePairReadersSequences) {
  const unsigned seed = 20261223;
  std::mt19937 random(seed);
  // The order matters: the first 15 entries, up to "x", are all acceptable, and the refused
  // characters follow from "J" on. A new refused piece has to go after "x". The NUL is built by
  // count and character, as a literal would give an empty string.
  const std::string pieces[] = {">", ">x y\n", "\n", "\r", "\r\n", " ",    "\t",
                                "A", "c",      "W",  "y",  "-",    "B",    "z",
                                "x", "J",      "U",  "1",  "*",    "\xff", std::string(1, '\0'),
                                "\v"};
  const std::size_t pieceCount = sizeof pieces / sizeof pieces[0];
  std::size_t refusals = 0, pairs = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    const std::size_t length = random() % 40;
    // Mostly valid letters, so that records are usually read whole.
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t pick = random() % 100;
      // Four picks in five stay within the first 15 pieces; the rest draw from all 22, of which 6
      // are refused. That makes about 5 % refused pieces, few enough for many texts to be read
      // whole.
      text += pick < 80 ? pieces[pick % 15] : pieces[random() % pieceCount];
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + " trial " + std::to_string(trial));

    ProteinSequence first, second;
    bool pairRefused = false;
    char pairCharacter = 0;
    {
      // Each reader gets its own stream over the same text, because reading consumes it. The two
      // also throw unrelated exception types, hence the separate catch clauses and flags.
      std::istringstream input(text);
      try {
        ReadFastaPair(input, first, second);
      } catch (const Alphabet::InvalidCharacter& error) {
        pairRefused = true;
        pairCharacter = error.character;
      }
    }
    std::istringstream input(text);
    RecordReader reader(input, "f");
    SequenceRecord record;
    std::vector<std::vector<int>> codes;
    bool refused = false;
    char character = 0;
    try {
      while (codes.size() < 2 && reader.Next(record)) codes.push_back(record.sequence.codes);
    } catch (const RecordReader::InvalidCharacter& error) {
      refused = true;
      character = error.character;
    }
    ASSERT_EQ(refused, pairRefused) << testing::PrintToString(text);
    if (refused) {
      ++refusals;
      ASSERT_EQ(character, pairCharacter);
      // The records read before the refused one are the pair's.
      if (codes.size() == 1) {
        ASSERT_EQ(codes[0], first.codes);
      }
      continue;
    }
    pairs += !second.codes.empty();
    // A text with fewer than two headers yields fewer than two records; the missing ones become
    // empty vectors, to match the sequences that the pair reader leaves empty.
    codes.resize(2);
    ASSERT_EQ(codes[0], first.codes) << testing::PrintToString(text);
    ASSERT_EQ(codes[1], second.codes) << testing::PrintToString(text);
  }
  // The texts reach both outcomes often: refusals, and pairs read whole.
  EXPECT_GT(refusals, 300u);
  EXPECT_GT(pairs, 300u);
}

// The pair reader itself over a gzip input: the same pair as from the plain
// text, and bad gzip data inside the pair comes out as the input's error.
TEST(RecordReader, ThePairReaderReadsThroughAnInputSource) {
  std::istringstream whole(Gzip(">a\nACD\n>b\nWY\n>c\nKL\n"));
  InputSource source("-", whole);
  ProteinSequence first, second;
  ReadFastaPair(source.Stream(), first, second);
  EXPECT_EQ(Letters(first), "ACD");
  EXPECT_EQ(Letters(second), "WY");

  std::string text = ">a\n";
  // The i / 13 term shifts the pattern by one letter after every 13, so the text does not simply
  // repeat every 20 letters: i = 12 gives index 4, 'F', and i = 13 gives 92 % 20 = 12, 'P'.
  for (int i = 0; i < 20000; ++i) text += "ACDEFGHIKLMNPQRSTVWY"[(i * 7 + i / 13) % 20];
  text += "\n>b\nWY\n";
  const std::string packed = Gzip(text);
  // Half of the packed bytes ends inside the one long sequence, so the input breaks off before the
  // second header can be reached.
  std::istringstream cut(packed.substr(0, packed.size() / 2));
  InputSource truncated("-", cut);
  ProteinSequence third, fourth;
  try {
    ReadFastaPair(truncated.Stream(), third, fourth);
    ADD_FAILURE() << "read";
  } catch (const InputSource::Error& error) {
    EXPECT_EQ(error.Message(), "vellicor: cannot read input file '-': truncated gzip data");
  }
  // The letters unpacked before the cut have already gone into the first sequence when the error
  // passes through, so after such an error the output sequences are partly filled rather than
  // empty.
  EXPECT_GT(third.Length(), 0u);
  EXPECT_EQ(fourth.Length(), 0u);
}

struct Looks {
  const char* name;
  std::string letters;
  bool nucleotides;
};
void PrintTo(const Looks& looks, std::ostream* out) {
  *out << looks.name << " \"" << looks.letters << (looks.nucleotides ? "\" looks like bases" : "\" does not");
}

class NucleotideTest : public testing::TestWithParam<Looks> {};

TEST_P(NucleotideTest, NearlyAllOfAtLeastTenLettersAreBases) {
  ProteinSequence sequence;
  sequence = GetParam().letters.c_str();
  EXPECT_EQ(LooksLikeNucleotides(sequence), GetParam().nucleotides);
}

// OneProteinLetterInTen sits exactly on the limit: 9 of 10 letters are bases, 90 %, which still
// counts, while TwoInTen has 80 %. GapsDoNotCount has 14 characters but only 9 letters once the
// gaps are left out, one short of the minimum.
INSTANTIATE_TEST_SUITE_P(
    Table, NucleotideTest,
    testing::Values(Looks{"Dna", "ACGTACGTAC", true}, Looks{"NineLetters", "ACGTACGTA", false},
                    Looks{"WithN", "ACGTNNNNACGT", true}, Looks{"OneProteinLetterInTen", "ACGTACGTAW", true},
                    Looks{"TwoInTen", "ACGTACGTWW", false}, Looks{"GapsDoNotCount", "ACGT-----ACGTA", false},
                    Looks{"GapsAroundDna", "--ACGTACGTACGT--", true},
                    Looks{"Protein", "MVLSPADKTNVKAAWGKVGAHAGEYGAEAL", false}, Looks{"Empty", "", false}),
    [](const testing::TestParamInfo<Looks>& test) { return test.param.name; });

// Only the first record counts. The second is long enough but mostly not bases, and the third is
// all bases but has just 3 letters.
TEST(RecordReader, CountsNucleotideLookingRecords) {
  std::istringstream input(">dna\nACGTACGTACGTAC\n>protein\nMVLSPADKTNVKAAW\n>short\nACG\n");
  RecordReader reader(input, "in.fa");
  SequenceRecord record;
  while (reader.Next(record)) {
  }
  EXPECT_EQ(reader.Counts().nucleotideLooking, 1u);
}
}  // namespace

// The reader decides on each record as it reads it; LooksLikeNucleotides
// decides on the letters read. Random records near the 90 % line, with
// gaps, lower case and blanks, and of lengths around the 10-letter floor.
TEST(RecordReader, CountsNucleotidesAsLooksLikeNucleotidesOnTheRecord) {
  const unsigned seed = 20261225;
  std::mt19937 random(seed);
  const std::string bases[] = {"A", "c", "G", "t", "N", "n"};
  const std::string blanks[] = {" ", "\n", "\r\n", "\t"};
  std::string text;
  for (int record = 0; record < 2000; ++record) {
    text += ">r" + std::to_string(record) + "\n";
    const std::size_t length = random() % 24;
    const unsigned proteinIn64 = random() % 4 * 4;  // protein letters among the pieces: 0, 4, 8 or 12 in 64
    for (std::size_t i = 0; i < length; ++i) {
      // Picks from 24 up, 40 of the 64, are bases, and those between proteinIn64 and 24 are gaps
      // or blanks, which count as neither. With proteinIn64 at 4 the expected share of bases is 40
      // / 44, about 91 %, close to the limit; with 8 it is 40 / 48, about 83 %.
      const unsigned pick = random() % 64;
      if (pick < proteinIn64)
        text += random() % 2 ? "W" : "k";
      else if (pick < 24)
        text += pick % 2 ? "-" : blanks[random() % 4];
      else
        text += bases[random() % 6];
    }
  }
  std::istringstream input(text);
  RecordReader reader(input, "in.fa");
  SequenceRecord record;
  std::size_t looking = 0, read = 0;
  while (reader.Next(record)) {
    ++read;
    looking += LooksLikeNucleotides(record.sequence);
    // Compared after each record rather than once at the end, so that two opposite mistakes cannot
    // cancel out and the failure names the first record on which the two disagree.
    ASSERT_EQ(reader.Counts().nucleotideLooking, looking) << "seed " << seed << " record " << record.id;
  }
  EXPECT_EQ(read, 2000u);
  // Both answers occur often.
  EXPECT_GT(looking, 200u);
  EXPECT_LT(looking, 1800u);
}
