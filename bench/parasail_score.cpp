// The optimal local score of two protein sequences by parasail's striped
// Smith-Waterman, as a whole process: the peer that bench/peers.sh times
// beside `vellicor -t 1` and the other aligners. Built only where Debian's
// libparasail-dev is installed.
//
//   parasail_score FIRST.fa SECOND.fa      (the first record of each file)
//   parasail_score PAIR.fa                 (its first two records)
//
// prints the score alone on a line. BLOSUM62, and our gap costs open 11,
// ext 1 (a run of L gaps costs 11 + L): parasail charges open + (L-1)*extend,
// so its open is 12. parasail_sw_striped_sat picks the widest vector unit of
// the machine and tries 8-bit lanes, then 16-bit where they saturate, then
// 32-bit: its fastest exact path.

#include <parasail.h>
#include <parasail/matrices/blosum62.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The letters of every record of a FASTA file, upper-cased, without spaces.
std::vector<std::string> ReadFasta(const char* path) {
  std::ifstream file(path);
  std::vector<std::string> records;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line[0] == '>') {
      records.emplace_back();
      continue;
    }
    if (records.empty()) continue;
    for (char letter : line)
      if (std::isalpha(static_cast<unsigned char>(letter)))
        records.back() += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sequences;
  if (argc == 2) {
    sequences = ReadFasta(argv[1]);
  } else if (argc == 3) {
    for (int k = 1; k <= 2; ++k) {
      std::vector<std::string> records = ReadFasta(argv[k]);
      if (!records.empty()) sequences.push_back(records.front());
    }
  } else {
    std::fprintf(stderr, "usage: %s FIRST.fa SECOND.fa | %s PAIR.fa\n", argv[0], argv[0]);
    return 2;
  }
  if (sequences.size() < 2 || sequences[0].empty() || sequences[1].empty()) {
    std::fprintf(stderr, "%s: need two non-empty sequences\n", argv[0]);
    return 1;
  }
  constexpr int open = 11, ext = 1;
  parasail_result_t* result = parasail_sw_striped_sat(
      sequences[0].c_str(), static_cast<int>(sequences[0].size()), sequences[1].c_str(),
      static_cast<int>(sequences[1].size()), open + ext, ext, &parasail_blosum62);
  if (parasail_result_is_saturated(result)) {
    std::fprintf(stderr, "%s: saturated\n", argv[0]);
    parasail_result_free(result);
    return 1;
  }
  std::printf("%d\n", parasail_result_get_score(result));
  parasail_result_free(result);
  return 0;
}
