// vellicor: local similarity statistics of a pair of protein sequences.

#include <malloc.h>

#include <exception>
#include <iostream>
#include <new>

#include "exceptions/exception_base.h"
#include "vellicor/options.h"
#include "vellicor/run.h"

namespace {
constexpr int fatalStatus = 8;  // every fatal error reported on standard error
}

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB from the heaps, and freed memory kept there: the
  // workers' buffers and the outcomes of a search are allocated and freed
  // run after run, and glibc's default maps each large block anew and
  // unmaps it when freed, which faults its pages in again each time and,
  // with the workers running on many cores, interrupts every one of them to
  // flush its TLB (a 15-thread search of 40,000 pairs: 9 % of its time).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  // The only catch: an error becomes one line on standard error and status 8;
  // nothing printed before it is presented as a complete report.
  try {
    return Run(argc, argv, std::cin, std::cout);
  } catch (const CommandLineError& error) {
    std::cerr << error.Text() << std::flush;
    return CommandLineError::status;
  } catch (const ExceptionBase& error) {
    std::cerr << error;
  } catch (const std::bad_alloc&) {
    std::cerr << "vellicor: out of memory" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "vellicor: " << error.what() << std::endl;
  }
  return fatalStatus;
}
