#ifndef VELLICOR_KBEST_CANDIDATE_LIST_H
#define VELLICOR_KBEST_CANDIDATE_LIST_H

// The K best start points found so far, each with the best score reached
// from it. A start point is the cell before an alignment's first pair; rows
// and columns 1-based, 0 is the border.
//
// Order matters and is part of the contract: equal scores go to the entry
// nearest the front, both for the best (TakeBest) and for the lowest (the
// one a new start point evicts once the list is full); TakeBest moves the
// chosen entry just past the live part, swapping it with the last live one.
// Which of several equal-scoring alignments a run reports, and with it every
// later score, follows from this order.

#include <cstdint>
#include <vector>

#include "kbest/run_inputs.h"

struct Candidate {
  long score;
  std::int32_t startRow, startCol;
  std::int32_t endRow, endCol;            // where `score` was reached
  std::int32_t top, bottom, left, right;  // box of the cells that offered it
};

class CandidateList {
 public:
  // Empty, threshold 0, storage for min(count, points) entries: live start
  // points are distinct, so no more than `points` are ever held.
  void Reset(long count, long long points);

  // The score a cell must exceed to be offered: 0 until the list first
  // fills, then the lowest live score as of the last Offer.
  long Threshold() const { return threshold; }

  // A cell (endRow, endCol) reached `score` from the start point: raises the
  // start point's entry and widens its box, or adds it, evicting the lowest
  // entry when `capacity` entries are live. capacity <= the count of Reset.
  void Offer(long score, long startRow, long startCol, long endRow, long endCol, long capacity);

  // The best live entry, removed (Count() > 0).
  Candidate TakeBest();

  // The crossing check: whether a live candidate that starts no later than
  // the region's bottom-right corner reaches the region (grown by one row
  // and column up and left) and starts before the limit (limitRow,
  // limitCol). If so, the limit moves to include its start point.
  bool Crosses(const Region& region, long& limitRow, long& limitCol) const;

  long Count() const { return count; }
  const Candidate& operator[](long entry) const { return entries[entry]; }

  void Release();
  bool Released() const { return entries.capacity() == 0; }

 private:
  std::vector<Candidate> entries;  // entries 0..count-1 are live
  long count = 0;
  long lowest = -1;     // entry of the lowest live candidate once full
  long lastFound = -1;  // entry Offer touched last
  long threshold = 0;
};

#endif
