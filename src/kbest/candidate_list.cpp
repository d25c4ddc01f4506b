/*
 * Keeps a bounded array of start points whose live entries fill the front, along with the
 * remembered indexes of the lowest and the last touched entry. Reset sizes the array, Offer
 * raises, adds or replaces entries, and TakeBest shrinks the live part by one. Offer and TakeBest
 * can both change which entry an index should name, so each repairs the indexes before it returns.
 */
#include "kbest/candidate_list.h"

#include <algorithm>
#include <utility>

void CandidateList::Reset(long countWanted, long long points) {
  entries.assign(static_cast<std::size_t>(std::min<long long>(countWanted, points)),
                 Candidate{0, 0, 0, 0, 0, 0, 0, 0, 0});
  count = 0;
  lowest = -1;
  lastFound = -1;
  threshold = 0;
}

void CandidateList::Offer(long score, long startRow, long startCol, long endRow, long endCol, long capacity) {
  // lastFound is consulted only while it is live: right after TakeBest has
  // emptied the list it names the record just reported, and an update of
  // that record would be lost.
  long found = -1;
  // Live start points are distinct, so this shortcut finds the same entry the scan would.
  if (lastFound >= 0 && lastFound < count && entries[lastFound].startRow == startRow &&
      entries[lastFound].startCol == startCol) {
    found = lastFound;
  } else {
    for (long entry = 0; entry < count; ++entry) {
      if (entries[entry].startRow == startRow && entries[entry].startCol == startCol) {
        found = entry;
        break;
      }
    }
  }
  const auto endRow32 = static_cast<std::int32_t>(endRow);
  const auto endCol32 = static_cast<std::int32_t>(endCol);
  if (found >= 0) {
    lastFound = found;
    Candidate& record = entries[found];
    // Only a strictly higher score moves the end cell, so the first cell to reach a score keeps
    // it; the box below widens either way.
    if (record.score < score) {
      record.score = score;
      record.endRow = endRow32;
      record.endCol = endCol32;
    }
    record.top = std::min(record.top, endRow32);
    record.bottom = std::max(record.bottom, endRow32);
    record.left = std::min(record.left, endCol32);
    record.right = std::max(record.right, endCol32);
  } else {
    const long entry = count == capacity ? lowest : count++;
    entries[entry] = Candidate{score,
                               static_cast<std::int32_t>(startRow),
                               static_cast<std::int32_t>(startCol),
                               endRow32,
                               endCol32,
                               endRow32,
                               endRow32,
                               endCol32,
                               endCol32};
    lastFound = entry;
  }
  if (count == capacity) {
    // Scores only rise, so the remembered lowest stays right until that very entry is raised or
    // replaced, and only then is a rescan needed.
    if (lowest < 0 || lowest == lastFound) {
      lowest = 0;
      for (long entry = 1; entry < count; ++entry)
        if (entries[entry].score < entries[lowest].score) lowest = entry;
    }
    threshold = entries[lowest].score;
  }
}

Candidate CandidateList::TakeBest() {
  long best = 0;
  for (long entry = 1; entry < count; ++entry)
    if (entries[entry].score > entries[best].score) best = entry;
  --count;
  const bool wasLowest = best == lowest;
  // The chosen record goes just past the live part, where the next new start
  // point reuses it; the record it trades places with keeps its identity.
  if (best != count) {
    std::swap(entries[best], entries[count]);
    if (lowest == count) lowest = best;
  }
  lastFound = 0;
  // One entry is both best and lowest only when all live scores are equal, and then the front
  // entry is the lowest by the tie rule.
  if (wasLowest) lowest = 0;
  return entries[count];
}

bool CandidateList::Crosses(const Region& region, long& limitRow, long& limitCol) const {
  for (long entry = 0; entry < count; ++entry) {
    const Candidate& candidate = entries[entry];
    if (candidate.startRow <= region.bottom && candidate.startCol <= region.right &&
        candidate.bottom >= region.top - 1 && candidate.right >= region.left - 1 &&
        (candidate.startRow < limitRow || candidate.startCol < limitCol)) {
      // With the limit at (5, 5), a candidate starting at (3, 7) moves it to (3, 5). That
      // candidate then fails the last test, so repeated calls come to an end.
      limitRow = std::min<long>(limitRow, candidate.startRow);
      limitCol = std::min<long>(limitCol, candidate.startCol);
      return true;
    }
  }
  return false;
}

void CandidateList::Release() {
  // Clearing would keep the capacity that Released tests; swapping with an empty vector drops it.
  std::vector<Candidate>().swap(entries);
  count = 0;
  lowest = lastFound = -1;
}
