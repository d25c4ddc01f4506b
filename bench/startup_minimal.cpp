// The floor under vellicor's start-up for bench/startup.sh: a minimal C++
// program that writes one line through iostreams, compiled with the
// project's flags and linked as vellicor is (vellicor_runtime_link).

#include <iostream>

int main() {
  std::cout << "minimal\n";
  return 0;
}
