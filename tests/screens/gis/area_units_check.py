"""Exact factors from square metres to the area units of feature
measurements, from the units' definitions, one "row factor" line each (the
factor as the nearest double, 17 significant digits)."""
from fractions import Fraction

FOOT = Fraction(3048, 10000)          # international foot, metres
SURVEY_FOOT = Fraction(1200, 3937)    # US survey foot, metres
ACRE_SQ_FEET = 43560
STATUTE_MILE = Fraction(1609344, 1000)
NAUTICAL_MILE = Fraction(1852)

SQUARE_METRES_PER_UNIT = [
    Fraction(1),                       # sq. meters
    Fraction(10000),                   # hectares
    Fraction(1000000),                 # sq. kilometers
    FOOT * FOOT,                       # sq. feet
    SURVEY_FOOT * SURVEY_FOOT,         # sq. survey feet
    ACRE_SQ_FEET * FOOT * FOOT,        # acres
    ACRE_SQ_FEET * SURVEY_FOOT * SURVEY_FOOT,  # survey acres
    STATUTE_MILE * STATUTE_MILE,       # sq. miles
    NAUTICAL_MILE * NAUTICAL_MILE,     # sq. naut. miles
]

for row, size in enumerate(SQUARE_METRES_PER_UNIT):
    print(row, "%.17g" % float(1 / size))
