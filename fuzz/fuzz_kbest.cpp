// Fuzz target: the k-best engine on tiny pairs, checked against the quadratic
// oracle of its tests. Input bytes: gap open (0..12), extension (0..3), K
// (1..48), a matrix choice, then for a drawn matrix 36 scores (-3..3) over the
// letters ACGWHK, then the letters of both sequences (each byte one of the six
// letters, '/' between the sequences, at most 14 each). Every alignment
// reported must be a valid local alignment, score its slot's score, share no
// pair with those before it and be the best one left; the run ends early only
// when no positive alignment is left. Non-negative penalties only: with gap
// rewards an alignment may hold no pair, which the oracle does not model.
// The run is repeated with the plain forward kernel, which must report the
// same scores and records as the packed one the engine chooses.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kbest/kbest_alignments.h"
#include "kbest/kbest_oracle.h"
#include "proteinmatrix/protein_matrix.h"

namespace {
constexpr char letters[] = "ACGWHK";
constexpr int letterCount = 6;
constexpr std::size_t maxLength = 14;
const char* const catalogueMatrices[] = {"blosum62", "pam250", "identity", "match"};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}
  bool Empty() const { return at == end; }
  int Next() { return at == end ? 0 : *at++; }

 private:
  const std::uint8_t* at;
  const std::uint8_t* end;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  const int open = bytes.Next() % 13;
  const int ext = bytes.Next() % 4;
  const std::size_t count = 1 + bytes.Next() % 48;
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  const int choice = bytes.Next() % 5;
  if (choice == 4) {
    for (int row = 0; row < letterCount; ++row) {
      for (int col = 0; col < letterCount; ++col) {
        matrix[proteinAlphabet.Code(letters[row])][proteinAlphabet.Code(letters[col])] = bytes.Next() % 7 - 3;
      }
    }
  } else if (!GetProteinMatrix(catalogueMatrices[choice], matrix)) {
    std::abort();
  }
  ProteinSequence first, second;
  ProteinSequence* target = &first;
  while (!bytes.Empty()) {
    const int byte = bytes.Next();
    if (byte == '/') {
      target = &second;
    } else if (target->Length() < maxLength) {
      target->codes.push_back(proteinAlphabet.Code(letters[byte % letterCount]));
    }
  }

  std::vector<int> slots(count, INT_MIN);  // INT_MIN: not written
  std::vector<AlignSequence<AlignEntry>> records(count);
  KBestAlignments engine;
  for (std::size_t k = 0; k < count; ++k) engine.AddAlignment(slots[k], records[k]);
  bool ranOut = false;
  try {
    engine.KBest(first, second, matrix, open, ext);
  } catch (const ExceptionBase& error) {
    if (error.Message() != "The number of alignments computed is too large") std::abort();
    ranOut = true;
  }

  const kbest_oracle::Scoring scoring{&matrix, open, ext};
  kbest_oracle::PairSet used;
  std::size_t written = 0;
  while (written < count && slots[written] != INT_MIN) ++written;
  if (ranOut == (written == count)) std::abort();
  for (std::size_t k = 0; k < written; ++k) {
    if (slots[k] != kbest_oracle::BestLocalScore(first.codes, second.codes, scoring, used)) std::abort();
    std::string problems;
    const kbest_oracle::Chain pairs =
        kbest_oracle::RecordPairs(records[k], first.Length(), second.Length(), problems);
    if (!problems.empty()) std::abort();
    if (kbest_oracle::ChainScore(first.codes, second.codes, scoring, pairs) != slots[k]) std::abort();
    for (const auto& pair : pairs) {
      if (!used.insert(pair).second) std::abort();
    }
  }
  if (ranOut && kbest_oracle::BestLocalScore(first.codes, second.codes, scoring, used) != 0) std::abort();

  std::vector<int> plainSlots(count, INT_MIN);
  std::vector<AlignSequence<AlignEntry>> plainRecords(count);
  KBestAlignments plain;
  plain.SetKernel(KBestAlignments::Kernel::plain);
  for (std::size_t k = 0; k < count; ++k) plain.AddAlignment(plainSlots[k], plainRecords[k]);
  try {
    plain.KBest(first, second, matrix, open, ext);
  } catch (const ExceptionBase&) {
    if (!ranOut) std::abort();
  }
  if (plainSlots != slots) std::abort();
  for (std::size_t k = 0; k < written; ++k) {
    if (!(plainRecords[k].entries == records[k].entries)) std::abort();
  }
  return 0;
}
