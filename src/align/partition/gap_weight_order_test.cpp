// The gap weights are exp(-(1/T) * penalty): the reciprocal of T first, then
// the product. At T = 10 the other order, exp(-penalty / T), differs in the
// last bit of a gap weight, and so does the vellicor: the value below pins the
// order where the two disagree.

#include <gtest/gtest.h>

#include "align/partition/partition_function.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence_testing.h"

namespace {

TEST(GapWeightOrder, ReciprocalOfTemperatureFirst) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("blosum62", matrix));
  const BoltzmannWeight weights(matrix, 10.0);
  const ProteinSequence first = Protein("HEAGAWGHEE"), second = Protein("PAWHEAE");
  EXPECT_EQ(SwPartitionFunctionReference(first, second, weights, 11, 1), 0x1.24e7d42f1a7fp+6);
  EXPECT_EQ(SwPartitionFunctionExact(first, second, weights, 11, 1), 0x1.24e7d42f1a7fp+6);
}

}  // namespace
