/*
 * Checks that an InputSource gives back plain bytes unchanged and gzip bytes decompressed, and
 * that broken input ends in an Error with the right reason. Two tables, one of good input and one
 * of damaged input, are crossed with the ways to deliver the bytes: a temporary file, a string
 * stream, and a stream that yields one byte per read. ReadVia opens the source for a table row and
 * hands its stream to one of two readers, since errors travel differently through istream::read
 * and through the bare stream buffer. Single tests after the tables cover partial delivery, file
 * errors and the end of terminal input.
 */
#include "seqio/input_source.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "seqio/gzip_testing.h"

namespace {
// The same length and seed give the same text in every run, because the standard fixes the output
// sequence of mt19937; a failure can therefore be repeated.
std::string ProteinText(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // Lines hold 60 letters and a newline: indexes 60, 121, 182 and so on are the newlines. No
    // random number is drawn for those positions.
    text.push_back(i % 61 == 60 ? '\n' : letters[random() % letters.size()]);
  }
  return text;
}

// Everything the stream gives, through istream::read (so errors come back
// through the badbit exception mask).
std::string ReadAll(std::istream& stream) {
  std::string text;
  char chunk[4096];
  // The last read is usually short and sets failbit, so gcount keeps its bytes from being lost.
  // The read after that finds the stream failed, gives a gcount of 0 and ends the loop.
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(stream.gcount()));
  }
  return text;
}

// Everything, through the stream buffer one character at a time, as the
// FASTA readers take it.
std::string ReadByCharacter(std::istream& stream) {
  std::string text;
  std::streambuf* buffer = stream.rdbuf();
  // The result stays an int until it has been compared: a byte 0xff arrives as 255 and differs
  // from eof, which it might not do as a char.
  for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// A pipe-like standard input: hands out at most one byte per read.
class TrickleBuffer : public std::streambuf {
 public:
  explicit TrickleBuffer(std::string bytes) : text(std::move(bytes)) {}

 protected:
  // However much is asked for, one byte is given, so InputSource needs two reads just to see the
  // magic number, and inflate gets its input byte by byte. Returning 0 is kept for the end, since
  // InputSource takes it as such.
  std::streamsize xsgetn(char* to, std::streamsize size) override {
    if (size <= 0 || at == text.size()) return 0;
    *to = text[at++];
    return 1;
  }
  int_type underflow() override {
    return at == text.size() ? traits_type::eof() : traits_type::to_int_type(text[at]);
  }
  // There is no get area here, so the inherited uflow, which advances the get pointer, cannot be
  // used; this one advances the index itself.
  int_type uflow() override {
    return at == text.size() ? traits_type::eof() : traits_type::to_int_type(text[at++]);
  }

 private:
  std::string text;
  std::size_t at = 0;
};

class TemporaryFile {
 public:
  // mkstemp creates the file and writes its name over the X's, so the pattern must be a writable
  // array. The unnamed ofstream is destroyed at the end of its statement, which flushes and closes
  // it before a test opens the path.
  explicit TemporaryFile(const std::string& bytes) {
    char pattern[] = "/tmp/vellicor_input_XXXXXX";
    const int fd = mkstemp(pattern);
    EXPECT_GE(fd, 0);
    close(fd);
    path = pattern;
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TemporaryFile() { std::remove(path.c_str()); }
  std::string path;
};

// Both standardInput and trickle open the name "-" on a stream made by the test, not on std::cin,
// so descriptor 0 is not read.
enum class Via { file, standardInput, trickle };
const char* ViaName(Via via) {
  return via == Via::file ? "File" : via == Via::standardInput ? "StandardInput" : "Trickle";
}
// GoogleTest finds this overload by the argument's type and uses it to describe the parameter in
// its output.
void PrintTo(Via via, std::ostream* out) {
  *out << (via == Via::file ? "a file" : via == Via::standardInput ? "standard input" : "a trickling stream");
}

// Opens `bytes` the way `via` says and returns what `read` makes of it.
template <typename Reader>
std::string ReadVia(Via via, const std::string& bytes, Reader read, bool* gzip = nullptr) {
  if (via == Via::file) {
    // Declared before the source, so it is destroyed after it: the descriptor is closed first and
    // then the file removed, also when reading throws.
    TemporaryFile file(bytes);
    std::istringstream unused;
    InputSource source(file.path, unused);
    // Stored before reading starts, because the mode is already chosen in the constructor.
    if (gzip) *gzip = source.IsGzip();
    return read(source.Stream());
  }
  // The streams must outlive the source, which keeps only a pointer to the one it is given.
  TrickleBuffer trickle(bytes);
  std::istringstream whole(bytes);
  std::istream trickling(&trickle);
  InputSource source("-", via == Via::trickle ? trickling : static_cast<std::istream&>(whole));
  if (gzip) *gzip = source.IsGzip();
  return read(source.Stream());
}

// Cases hold makers, not bytes: the table is built when the tests are
// registered, in every test process, and the big inputs are made only by the
// tests that use them (once per process).
using Maker = std::function<std::string()>;

// Made at the first call. 300000 bytes are more than four times the 65536-byte buffer, so reading
// must refill it several times.
const std::string& Big() {
  static const std::string big = ProteinText(300000, 7);
  return big;
}
// A single repeated letter packs extremely well: a small compressed input has to fill the
// 65536-byte output buffer at least 46 times to give 3000000 bytes.
const std::string& Zeros() {
  static const std::string zeros(3000000, 'A');
  return zeros;
}

// `bytes` makes what is fed in, `text` what must come out, and `gzip` is the expected IsGzip().
struct Passage {
  const char* name;
  Maker bytes, text;
  bool gzip;
};
void PrintTo(const Passage& passage, std::ostream* out) {
  *out << passage.name << (passage.gzip ? " (gzip)" : " (plain)");
}

Maker Is(std::string text) {
  return [text] { return text; };
}

// The cases sit at the edges of the mode choice and of the buffers. One magic byte, or 1f followed
// by 8a, must stay plain. Strings with NUL bytes need an explicit length, or they would end at the
// first NUL. GzipThreeMembers splits a record inside its letters and puts an empty member between,
// so a member that yields nothing must not be taken for the end.
std::vector<Passage> Passages() {
  const std::string pair = ">a\nACD\n>b\nWY\n";
  return {
      {"Empty", Is(""), Is(""), false},
      {"PlainFasta", Is(pair), Is(pair), false},
      {"OneMagicByteIsPlain", Is("\x1f"), Is("\x1f"), false},
      {"MagicThenOtherByteIsPlain", Is("\x1f\x8a rest"), Is("\x1f\x8a rest"), false},
      {"PlainNulBytes", Is(std::string("a\0b\0", 4)), Is(std::string("a\0b\0", 4)), false},
      {"PlainBiggerThanBuffer", Big, Big, false},
      {"GzipOneMember", [pair] { return Gzip(pair); }, Is(pair), true},
      {"GzipEmptyText", [] { return Gzip(""); }, Is(""), true},
      {"GzipStoredBlocks", [] { return Gzip(Big(), 0); }, Big, true},
      {"GzipBiggerThanBuffer", [] { return Gzip(Big(), 9); }, Big, true},
      {"GzipHighRatio", [] { return Gzip(Zeros()); }, Zeros, true},
      {"GzipThreeMembers", [] { return Gzip(">a\nAC") + Gzip("") + Gzip("D\n>b\nWY\n"); }, Is(pair), true},
      {"GzipBigMembers", [] { return Gzip(Big()) + Gzip(Zeros()); }, [] { return Big() + Zeros(); }, true},
  };
}

class InputPassage : public testing::TestWithParam<std::tuple<Passage, Via>> {};

TEST_P(InputPassage, GivesTheBytesOrTheirDecompression) {
  const Passage& passage = std::get<0>(GetParam());
  const Via via = std::get<1>(GetParam());
  const std::string bytes = passage.bytes(), text = passage.text();
  // Starts as the wrong answer, so the check below passes only if ReadVia really stored the mode.
  bool gzip = !passage.gzip;
  EXPECT_EQ(ReadVia(via, bytes, ReadAll, &gzip), text);
  EXPECT_EQ(gzip, passage.gzip);
  EXPECT_EQ(ReadVia(via, bytes, ReadByCharacter), text);
}

// 13 passages times 3 ways make 39 tests. The name joins both parts, as in EmptyTrickle, since
// test names must be unique.
INSTANTIATE_TEST_SUITE_P(Table, InputPassage,
                         testing::Combine(testing::ValuesIn(Passages()),
                                          testing::Values(Via::file, Via::standardInput, Via::trickle)),
                         [](const testing::TestParamInfo<std::tuple<Passage, Via>>& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  ViaName(std::get<1>(test.param));
                         });

enum class Harm {
  magicOnly,
  headerOnly,
  cutInTheData,
  cutInTheTrailer,
  lastByteMissing,
  secondMemberCut,
  flippedData,
  flippedCrc,
  flippedLength,
  badMethod,
  trailingText,
  trailingZeros
};

struct Damage {
  const char* name;
  Harm harm;
  const char* reason;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name << ": " << damage.reason; }

// Each case starts from one valid member. Its last eight bytes are the trailer: four of CRC-32,
// then four of length, both with the low byte first.
std::string Damaged(Harm harm) {
  const std::string member = Gzip(ProteinText(20000, 3));
  std::string bytes = member;
  switch (harm) {
    case Harm::magicOnly:
      return "\x1f\x8b";
    case Harm::headerOnly:
      // Ten bytes are the whole fixed gzip header, so the input stops just before the compressed
      // data.
      return member.substr(0, 10);
    case Harm::cutInTheData:
      return member.substr(0, member.size() / 2);
    case Harm::cutInTheTrailer:
      // Leaves the CRC complete and just one byte of the length.
      return member.substr(0, member.size() - 3);
    case Harm::lastByteMissing:
      return member.substr(0, member.size() - 1);
    case Harm::secondMemberCut:
      // The first member is complete, so its text is delivered before the cut in the second one is
      // met.
      return member + member.substr(0, 20);
    case Harm::flippedData:
      // The magic bytes are untouched, so the input is still opened as gzip; the change shows
      // either while decoding or at the latest in the CRC.
      bytes[member.size() / 2] = static_cast<char>(bytes[member.size() / 2] ^ 0x55);
      return bytes;
    case Harm::flippedCrc:  // the CRC-32 is the trailer's first four bytes
      bytes[member.size() - 6] = static_cast<char>(bytes[member.size() - 6] ^ 1);
      return bytes;
    case Harm::flippedLength:  // then the length, modulo 2^32
      // This is the third length byte, so the stored length changes by 65536: 20000 becomes 85536,
      // while data and CRC still agree.
      bytes[member.size() - 2] = static_cast<char>(bytes[member.size() - 2] ^ 1);
      return bytes;
    case Harm::badMethod:  // compression method: only 8 (deflate) exists
      bytes[2] = 7;
      return bytes;
    case Harm::trailingText:
      return member + ">c\nKL\n";
    case Harm::trailingZeros:
      // Zero padding after a member is no gzip header either, so it is refused like other trailing
      // bytes.
      return member + std::string(8, '\0');
  }
  return bytes;
}

// The reason is "truncated" when the input ends inside a member and "corrupt" when inflate rejects
// bytes that are there.
const Damage damages[] = {
    {"MagicOnly", Harm::magicOnly, "truncated gzip data"},
    {"HeaderOnly", Harm::headerOnly, "truncated gzip data"},
    {"CutInTheData", Harm::cutInTheData, "truncated gzip data"},
    {"CutInTheTrailer", Harm::cutInTheTrailer, "truncated gzip data"},
    {"LastByteMissing", Harm::lastByteMissing, "truncated gzip data"},
    {"SecondMemberCut", Harm::secondMemberCut, "truncated gzip data"},
    {"FlippedData", Harm::flippedData, "corrupt gzip data"},
    {"FlippedCrc", Harm::flippedCrc, "corrupt gzip data"},
    {"FlippedLength", Harm::flippedLength, "corrupt gzip data"},
    {"BadMethod", Harm::badMethod, "corrupt gzip data"},
    {"TrailingText", Harm::trailingText, "corrupt gzip data"},
    {"TrailingZeros", Harm::trailingZeros, "corrupt gzip data"},
};

class InputDamage : public testing::TestWithParam<std::tuple<Damage, Via>> {};

TEST_P(InputDamage, IsAOneLineErrorNamingTheInput) {
  const Damage& damage = std::get<0>(GetParam());
  const Via via = std::get<1>(GetParam());
  for (auto read : {ReadAll, ReadByCharacter}) {
    try {
      // Opening and reading are both inside the try, because the Error may come from either.
      ReadVia(via, Damaged(damage.harm), read);
      ADD_FAILURE() << "no error";
    } catch (const InputSource::Error& error) {
      EXPECT_EQ(error.reason, damage.reason);
      // A temporary file has a different name each time, so the full message is compared only for
      // "-".
      if (via != Via::file) {
        EXPECT_EQ(error.Message(), std::string("vellicor: cannot read input file '-': ") + damage.reason);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, InputDamage,
                         testing::Combine(testing::ValuesIn(damages),
                                          testing::Values(Via::file, Via::standardInput, Via::trickle)),
                         [](const testing::TestParamInfo<std::tuple<Damage, Via>>& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  ViaName(std::get<1>(test.param));
                         });

TEST(InputSource, TextBeforeTheDamageIsDeliveredFirst) {
  const std::string text = ProteinText(200000, 5);
  const std::string member = Gzip(text);
  // Removes the 8-byte trailer and the last 92 bytes of compressed data.
  std::istringstream bytes(member.substr(0, member.size() - 100));
  InputSource source("-", bytes);
  std::string seen;
  try {
    std::streambuf* buffer = source.Stream().rdbuf();
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
      seen.push_back(static_cast<char>(c));
    }
    ADD_FAILURE() << "no error";
  } catch (const InputSource::Error& error) {
    EXPECT_EQ(error.Message(), "vellicor: cannot read input file '-': truncated gzip data");
  }
  // Without this, an empty `seen` would pass the prefix check below. How much arrives before the
  // error is left open.
  EXPECT_GT(seen.size(), 0u);
  EXPECT_EQ(seen, text.substr(0, seen.size()));
}

TEST(InputSource, FileErrorsKeepTheProgramsTexts) {
  std::istringstream unused;
  const std::string missing = "/nonexistent/vellicor/input.fa";
  try {
    InputSource source(missing, unused);
    ADD_FAILURE() << "opened";
  } catch (const InputSource::Error& error) {
    EXPECT_EQ(error.Message(), "vellicor: cannot read input file '" + missing + "': cannot be opened");
  }
  try {
    // Opening a directory read-only can succeed, so this relies on the check made before the open.
    InputSource source("/tmp", unused);
    ADD_FAILURE() << "opened";
  } catch (const InputSource::Error& error) {
    EXPECT_EQ(error.Message(), "vellicor: cannot read input file '/tmp': is a directory");
  }
}

TEST(InputSource, AFailingReadIsAReadError) {
  // Reading the process's own memory file at offset 0 fails with EIO: a
  // file that opens and then cannot be read.
  std::istringstream unused;
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  try {
    // The constructor already reads the first bytes, so the error is expected here; the ReadAll
    // below is reached only if that read succeeds.
    InputSource source("/proc/self/mem", unused);
    ReadAll(source.Stream());
    ADD_FAILURE() << "read";
  } catch (const InputSource::Error& error) {
    EXPECT_EQ(error.Message(), "vellicor: cannot read input file '/proc/self/mem': read error");
  }
}

TEST(InputSource, ReadsAFileThatGzipItselfWroteFromTwoFiles) {
  // two_members.fa.gz is `gzip -c one.fa two.fa`: two members, two records.
  std::istringstream unused;
  InputSource source(VELLICOR_TEST_DATA "/two_members.fa.gz", unused);
  EXPECT_TRUE(source.IsGzip());
  EXPECT_EQ(ReadAll(source.Stream()), ">one first record\nACDEFGHIK\nLMNPQ\n>two\nRSTVWY\n");
}
}  // namespace

namespace {
// Standard input at a terminal: each read gives one typed line; the end is
// one read that gives nothing (one Ctrl-D); a read after that waits for
// another Ctrl-D, so the buffer counts them.
class TerminalBuffer : public std::streambuf {
 public:
  explicit TerminalBuffer(std::string typed) : text(std::move(typed)) {}
  int readsAfterEnd = 0;

 protected:
  // The first read at the end only sets `ended`; later ones are counted. For ">a\nMKV\n" the reads
  // give 3 bytes, then 4, then 0. A last line without a newline is given as it is, and a line
  // longer than `count` is split over several reads.
  std::streamsize xsgetn(char* to, std::streamsize count) override {
    if (given == text.size()) {
      if (ended) ++readsAfterEnd;
      ended = true;
      return 0;
    }
    const std::size_t newline = text.find('\n', given);
    const std::size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
    const auto size = std::min<std::size_t>(static_cast<std::size_t>(count), lineEnd - given);
    text.copy(to, size, given);
    given += size;
    return static_cast<std::streamsize>(size);
  }
  int_type underflow() override {
    char letter;
    return xsgetn(&letter, 1) == 1 ? traits_type::to_int_type(letter) : traits_type::eof();
  }

 private:
  std::string text;
  std::size_t given = 0;
  bool ended = false;
};
}  // namespace

TEST(InputSource, StandardInputIsNotReadAgainAfterItsEnd) {
  // The end is met at different places: the records reach it while being read, whereas "M" and the
  // empty input reach it in the constructor, which looks for two bytes.
  for (const std::string& typed : {std::string(">a\nMKV\n>b\nMKL\n"), std::string("M"), std::string()}) {
    TerminalBuffer terminal(typed);
    std::istream standardInput(&terminal);
    InputSource source("-", standardInput);
    EXPECT_EQ(ReadAll(source.Stream()), typed);
    // ReadAll leaves eofbit and failbit set; unless they are cleared, get() would fail without
    // asking the buffer, and the test would prove nothing.
    source.Stream().clear();
    EXPECT_EQ(source.Stream().get(), std::char_traits<char>::eof());  // asked again, still the end
    EXPECT_EQ(terminal.readsAfterEnd, 0) << typed;
  }
}
