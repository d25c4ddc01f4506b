#ifndef VELLICOR_ALIGN_DYN_CELL_H
#define VELLICOR_ALIGN_DYN_CELL_H

// One cell of a pairwise dynamic-programming table. `match`: alignments ending
// with the current letters of both sequences paired; `vertical`: ending with
// the first sequence's letter against a gap (entered from the cell above);
// `horizontal`: ending with the second sequence's letter against a gap
// (entered from the cell to the left). Maxima for int, summed weights for
// xdouble; a default cell holds three zeros.
template <typename T>
struct DynCell {
  T match{};
  T vertical{};
  T horizontal{};
};

#endif
