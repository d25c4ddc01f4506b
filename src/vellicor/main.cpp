// vellicor: local similarity statistics of a pair of protein sequences.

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
