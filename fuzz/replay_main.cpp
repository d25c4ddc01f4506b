// Corpus replay without libFuzzer: feeds every file of the directories named
// on the command line to the target's LLVMFuzzerTestOneInput, each in its own
// child process, so that an ordinary (g++, ASan + UBSan) build checks the
// committed corpus on every test run. A child must end with status 0, or 8
// for the xdouble range errors, which end the process in this build; a
// signal (an abort) or any other status (a sanitizer report) fails the replay.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
constexpr int rangeErrorStatus = 8;

// Runs one input in a child; returns a description of the failure, or "".
std::string Replay(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return "cannot be read";
  const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::exit(0);  // a normal exit, so that LeakSanitizer looks
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "waitpid failed";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != rangeErrorStatus) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return "";
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "no corpus files\n";
    return 1;
  }
  int failures = 0;
  for (const auto& file : files) {
    const std::string failure = Replay(file);
    if (!failure.empty()) {
      std::cerr << file.string() << ": " << failure << '\n';
      ++failures;
    }
  }
  std::cout << files.size() << " inputs replayed, " << failures << " failed\n";
  return failures == 0 ? 0 : 1;
}
