#include "seqio/input_source.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
// One gzip member of `text`, made with zlib's deflate (gzip wrapper).
std::string Gzip(const std::string& text, int level = Z_DEFAULT_COMPRESSION) {
  z_stream deflater{};
  EXPECT_EQ(deflateInit2(&deflater, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string packed(deflateBound(&deflater, text.size()) + 64, '\0');
  deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  deflater.avail_in = static_cast<uInt>(text.size());
  deflater.next_out = reinterpret_cast<Bytef*>(packed.data());
  deflater.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
  packed.resize(deflater.total_out);
  deflateEnd(&deflater);
  return packed;
}

std::string ProteinText(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(i % 61 == 60 ? '\n' : letters[random() % letters.size()]);
  }
  return text;
}

// Everything the stream gives, through istream::read (so errors come back
// through the badbit exception mask).
std::string ReadAll(std::istream& stream) {
  std::string text;
  char chunk[4096];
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
  std::streamsize xsgetn(char* to, std::streamsize size) override {
    if (size <= 0 || at == text.size()) return 0;
    *to = text[at++];
    return 1;
  }
  int_type underflow() override {
    return at == text.size() ? traits_type::eof() : traits_type::to_int_type(text[at]);
  }
  int_type uflow() override {
    return at == text.size() ? traits_type::eof() : traits_type::to_int_type(text[at++]);
  }

 private:
  std::string text;
  std::size_t at = 0;
};

class TemporaryFile {
 public:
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

enum class Via { file, standardInput, trickle };
const char* ViaName(Via via) {
  return via == Via::file ? "File" : via == Via::standardInput ? "StandardInput" : "Trickle";
}

// Opens `bytes` the way `via` says and returns what `read` makes of it.
template <typename Reader>
std::string ReadVia(Via via, const std::string& bytes, Reader read, bool* gzip = nullptr) {
  if (via == Via::file) {
    TemporaryFile file(bytes);
    std::istringstream unused;
    InputSource source(file.path, unused);
    if (gzip) *gzip = source.IsGzip();
    return read(source.Stream());
  }
  TrickleBuffer trickle(bytes);
  std::istringstream whole(bytes);
  std::istream trickling(&trickle);
  InputSource source("-", via == Via::trickle ? trickling : static_cast<std::istream&>(whole));
  if (gzip) *gzip = source.IsGzip();
  return read(source.Stream());
}

struct Passage {
  const char* name;
  std::string bytes, text;
  bool gzip;
};

std::vector<Passage> Passages() {
  const std::string big = ProteinText(300000, 7);
  const std::string zeros(3000000, 'A');
  return {
      {"Empty", "", "", false},
      {"PlainFasta", ">a\nACD\n>b\nWY\n", ">a\nACD\n>b\nWY\n", false},
      {"OneMagicByteIsPlain", "\x1f", "\x1f", false},
      {"MagicThenOtherByteIsPlain", std::string("\x1f\x8a rest"), std::string("\x1f\x8a rest"), false},
      {"PlainNulBytes", std::string("a\0b\0", 4), std::string("a\0b\0", 4), false},
      {"PlainBiggerThanBuffer", big, big, false},
      {"GzipOneMember", Gzip(">a\nACD\n>b\nWY\n"), ">a\nACD\n>b\nWY\n", true},
      {"GzipEmptyText", Gzip(""), "", true},
      {"GzipStoredBlocks", Gzip(big, 0), big, true},
      {"GzipBiggerThanBuffer", Gzip(big, 9), big, true},
      {"GzipHighRatio", Gzip(zeros), zeros, true},
      {"GzipThreeMembers", Gzip(">a\nAC") + Gzip("") + Gzip("D\n>b\nWY\n"), ">a\nACD\n>b\nWY\n", true},
      {"GzipBigMembers", Gzip(big) + Gzip(zeros), big + zeros, true},
  };
}

class InputPassage : public testing::TestWithParam<std::tuple<Passage, Via>> {};

TEST_P(InputPassage, GivesTheBytesOrTheirDecompression) {
  const Passage& passage = std::get<0>(GetParam());
  const Via via = std::get<1>(GetParam());
  bool gzip = !passage.gzip;
  EXPECT_EQ(ReadVia(via, passage.bytes, ReadAll, &gzip), passage.text);
  EXPECT_EQ(gzip, passage.gzip);
  EXPECT_EQ(ReadVia(via, passage.bytes, ReadByCharacter), passage.text);
}

INSTANTIATE_TEST_SUITE_P(Table, InputPassage,
                         testing::Combine(testing::ValuesIn(Passages()),
                                          testing::Values(Via::file, Via::standardInput, Via::trickle)),
                         [](const testing::TestParamInfo<std::tuple<Passage, Via>>& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  ViaName(std::get<1>(test.param));
                         });

struct Damage {
  const char* name;
  std::string bytes;
  const char* reason;
};

std::vector<Damage> Damages() {
  const std::string text = ProteinText(20000, 3);
  const std::string member = Gzip(text);
  std::string flippedData = member;
  flippedData[member.size() / 2] = static_cast<char>(flippedData[member.size() / 2] ^ 0x55);
  std::string flippedCrc = member;
  flippedCrc[member.size() - 6] = static_cast<char>(flippedCrc[member.size() - 6] ^ 1);
  std::string flippedLength = member;
  flippedLength[member.size() - 2] = static_cast<char>(flippedLength[member.size() - 2] ^ 1);
  std::string badMethod = member;
  badMethod[2] = 7;  // compression method: only 8 (deflate) exists
  return {
      {"MagicOnly", "\x1f\x8b", "truncated gzip data"},
      {"HeaderOnly", member.substr(0, 10), "truncated gzip data"},
      {"CutInTheData", member.substr(0, member.size() / 2), "truncated gzip data"},
      {"CutInTheTrailer", member.substr(0, member.size() - 3), "truncated gzip data"},
      {"LastByteMissing", member.substr(0, member.size() - 1), "truncated gzip data"},
      {"SecondMemberCut", member + member.substr(0, 20), "truncated gzip data"},
      {"FlippedData", flippedData, "corrupt gzip data"},
      {"FlippedCrc", flippedCrc, "corrupt gzip data"},
      {"FlippedLength", flippedLength, "corrupt gzip data"},
      {"BadMethod", badMethod, "corrupt gzip data"},
      {"TrailingText", member + ">c\nKL\n", "corrupt gzip data"},
      {"TrailingZeros", member + std::string(8, '\0'), "corrupt gzip data"},
  };
}

class InputDamage : public testing::TestWithParam<std::tuple<Damage, Via>> {};

TEST_P(InputDamage, IsAOneLineErrorNamingTheInput) {
  const Damage& damage = std::get<0>(GetParam());
  const Via via = std::get<1>(GetParam());
  for (auto read : {ReadAll, ReadByCharacter}) {
    try {
      ReadVia(via, damage.bytes, read);
      ADD_FAILURE() << "no error";
    } catch (const InputSource::Error& error) {
      EXPECT_EQ(error.reason, damage.reason);
      if (via != Via::file) {
        EXPECT_EQ(error.Message(), std::string("vellicor: cannot read input file '-': ") + damage.reason);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, InputDamage,
                         testing::Combine(testing::ValuesIn(Damages()),
                                          testing::Values(Via::file, Via::standardInput, Via::trickle)),
                         [](const testing::TestParamInfo<std::tuple<Damage, Via>>& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  ViaName(std::get<1>(test.param));
                         });

TEST(InputSource, TextBeforeTheDamageIsDeliveredFirst) {
  const std::string text = ProteinText(200000, 5);
  const std::string member = Gzip(text);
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
