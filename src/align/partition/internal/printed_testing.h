#ifndef VELLICOR_ALIGN_PARTITION_INTERNAL_PRINTED_TESTING_H
#define VELLICOR_ALIGN_PARTITION_INTERNAL_PRINTED_TESTING_H

// What the tests of the certified partition function compare: a value as
// the report prints it (%g, six significant digits), and a pair of gap
// costs.

#include <cstdio>
#include <string>

inline std::string Printed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

struct Penalties {
  int open, ext;
};

#endif
