#ifndef VELLICOR_SEQTOOLS_SCORE_OUT_OF_RANGE_H
#define VELLICOR_SEQTOOLS_SCORE_OUT_OF_RANGE_H

#include <cstdint>
#include <sstream>

#include "exceptions/exception_base.h"

// "Alignment score 4294967296 does not fit in an int": an alignment score,
// summed exactly in 64 bits from a ScoreMatrix and the gap penalties, that the
// int result cannot hold (only under penalties near the ends of int).
class ScoreOutOfRange : public ExceptionBase {
 public:
  explicit ScoreOutOfRange(std::int64_t value) : score(value) {
    std::stringstream text;
    text << "Alignment score " << value << " does not fit in an int";
    SetMessage(text);
  }
  std::int64_t score;
};

#endif
