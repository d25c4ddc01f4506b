#ifndef VELLICOR_SEQTOOLS_PAIR_H
#define VELLICOR_SEQTOOLS_PAIR_H

// Small records of the k-best engine and their text forms.

#include <ostream>
#include <set>

// Two positions, ordered by `first`, then `second`.
struct Pair {
  long first = 0;
  long second = 0;
};

inline bool operator<(const Pair& a, const Pair& b) {
  return a.first < b.first || (a.first == b.first && a.second < b.second);
}
inline bool operator==(const Pair& a, const Pair& b) { return a.first == b.first && a.second == b.second; }

// "( 1 9 )"
inline std::ostream& operator<<(std::ostream& stream, const Pair& pair) {
  return stream << "( " << pair.first << " " << pair.second << " )";
}

// Each pair in ascending order, each followed by a blank.
inline std::ostream& operator<<(std::ostream& stream, const std::set<Pair>& pairs) {
  for (const Pair& pair : pairs) stream << pair << " ";
  return stream;
}

// An alignment move: 1 match "M", 2 insertion "I", 3 deletion "D".
struct AlignState {
  int state = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const AlignState& move) {
  switch (move.state) {
    case 1:
      return stream << "M";
    case 2:
      return stream << "I";
    case 3:
      return stream << "D";
    default:
      return stream;
  }
}

#endif
