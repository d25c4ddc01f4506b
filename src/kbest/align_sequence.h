#ifndef VELLICOR_KBEST_ALIGN_SEQUENCE_H
#define VELLICOR_KBEST_ALIGN_SEQUENCE_H

// The record of one reported alignment: its columns, one entry each.

#include <cstddef>
#include <cstdint>
#include <vector>

// One column of an alignment. Positions are 0-based in the whole sequences;
// -1 marks a gap on that side. The k-best engine writes weight 0.0.
struct AlignEntry {
  std::int32_t first = -1;
  std::int32_t second = -1;
  double weight = 0.0;
};

inline bool operator==(const AlignEntry& a, const AlignEntry& b) {
  return a.first == b.first && a.second == b.second && a.weight == b.weight;
}

// A growable sequence of columns, owned by the caller. Appending may allocate;
// Clear keeps the storage for the next alignment.
template <typename T>
class AlignSequence {
 public:
  void Clear() { entries.clear(); }
  void Append(const T& entry) { entries.push_back(entry); }
  std::size_t Size() const { return entries.size(); }
  bool Empty() const { return entries.empty(); }
  const T& operator[](std::size_t index) const { return entries[index]; }
  typename std::vector<T>::const_iterator begin() const { return entries.begin(); }
  typename std::vector<T>::const_iterator end() const { return entries.end(); }

  std::vector<T> entries;
};

#endif
