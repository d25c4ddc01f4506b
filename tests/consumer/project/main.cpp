// Prints the library's version, then the temperature, vellicor and optimal
// score of the first two records of a FASTA file at T = 1, tab-separated as
// the TSV writer prints them.
#include <vellicor/vellicor.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: consumer FASTA\n";
    return 2;
  }
  try {
    const std::vector<vellicor::Record> records = vellicor::ReadFasta(argv[1]);
    if (records.size() < 2) {
      std::cerr << "consumer: need two records\n";
      return 2;
    }
    const vellicor::TemperatureResult result =
        vellicor::Temperature(records[0], records[1], vellicor::Settings{});
    std::cout << vellicor::Version() << '\n'
              << vellicor::FormatNumber(result.points[0].temperature) << '\t'
              << vellicor::FormatNumber(result.points[0].vellicor) << '\t' << result.optScore << '\n';
  } catch (const vellicor::Error& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
