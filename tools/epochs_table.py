#!/usr/bin/env python3
"""Writes tests/data/epochs_fractions.txt: the Julian and Besselian epochs of
Julian dates, and the Julian dates of epochs, each the double nearest to the
exact value of its formula, the decimal constants taken exactly, as Python's
fractions compute it (float() of a Fraction rounds to nearest, ties to even).

Each line is a kind (epj, epb, jd_of_epj, jd_of_epb), the input double and
the result as hexadecimal floats (float.hex)."""

import random
import sys
from fractions import Fraction

J2000 = Fraction(2451545)
JULIAN_YEAR = Fraction("365.25")
B1900 = Fraction("2415020.31352")
TROPICAL_YEAR = Fraction("365.242198781")

KINDS = {
    "epj": lambda x: 2000 + (x - J2000) / JULIAN_YEAR,
    "epb": lambda x: 1900 + (x - B1900) / TROPICAL_YEAR,
    "jd_of_epj": lambda x: J2000 + (x - 2000) * JULIAN_YEAR,
    "jd_of_epb": lambda x: B1900 + (x - 1900) * TROPICAL_YEAR,
}


def julian_dates(rng):
    # Years -4713 to 10000 at every resolution a double has there, whole
    # days and noons, J2000 and B1900 themselves, and the limits of the
    # exact range (2^-22 to 2^87 days) on either side.
    values = [0.0, 2451545.0, 2415020.31352, 2433282.4235, 1.0, -1.0, 2.0**-22, -(2.0**-22), 2.0**52,
              2.0**86, -(2.0**86), 1e20]
    values += [rng.uniform(0, 5373484.5) for _ in range(600)]
    values += [float(rng.randrange(0, 5373485)) + rng.choice([0.0, 0.5]) for _ in range(100)]
    values += [rng.uniform(-1e6, 0) for _ in range(50)]
    return values


def epochs(rng):
    values = [2000.0, 1950.0, 1900.0, 0.0, -4712.0, 2024.5, 2.0**-22, -(2.0**-22), 1.0, 2.0**40, -(2.0**40)]
    values += [rng.uniform(-4713, 10000) for _ in range(600)]
    values += [round(rng.uniform(1000, 3000), rng.randrange(0, 6)) for _ in range(150)]
    return values


def main():
    rng = random.Random(20261226)
    out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w")
    out.write("# Written by tools/epochs_table.py: kind, input, nearest double to the exact formula (float.hex)\n")
    for kind, formula in KINDS.items():
        inputs = julian_dates(rng) if kind.startswith("ep") else epochs(rng)
        for x in inputs:
            out.write("%s %s %s\n" % (kind, float(x).hex(), float(formula(Fraction(x))).hex()))


if __name__ == "__main__":
    main()
