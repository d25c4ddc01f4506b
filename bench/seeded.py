"""The seeded generator the bench scripts make their proteins with: a fixed
linear congruential generator, so that every machine and every Python 3 gives
the same bytes."""

AMINO = "ARNDCQEGHILKMFPSTWYV"  # the 20 amino acids, in the order the draws index


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def below(self, bound):
        """A number in 0 .. bound - 1, from the generator's top bits."""
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 33) % bound
