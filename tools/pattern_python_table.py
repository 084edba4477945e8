#!/usr/bin/env python3
"""Writes tests/data/pattern_python.txt: how Python's datetime.strptime reads
ISO week dates (%G-W%V-%u), days of the year (%Y-%j) and two-digit years
(%y-%m-%d), the oracle that tests/pattern_test.cpp reads the same texts
against.

Each line is  text|pattern|date|fields  where date is Python's result
(YYYY-MM-DD) or "error" where it raises, and fields is "same" where that
date has the fields the text names and "other" where Python carried them
into another date (week 53 of a 52-week year, day 366 of a common year): a
text that names no date, which the library rejects.

Run from anywhere: python3 tools/pattern_python_table.py
"""

import datetime
import os
import sys

# Years that matter to the 400-year cycle and to the week-date rules: the
# first and last Python has, centuries that are and are not leap years, years
# of 53 weeks starting on a Thursday (2009, 2015, 2026) and leap years starting
# on a Wednesday (1992, 2020) or a Thursday (2004), and years of 52 weeks.
WEEK_YEARS = [1, 1600, 1900, 1992, 2000, 2004, 2009, 2015, 2020, 2021, 2026, 9999]
# Common and leap years, centuries among them, for the days of the year.
DAY_YEARS = [1, 1900, 2000, 2023, 2024, 9999]


class BeyondPython(Exception):
    """The text's date lies past the years Python has (1 to 9999)."""


def read(text, pattern):
    try:
        return datetime.datetime.strptime(text, pattern).date()
    except ValueError as e:
        if "out of range" in str(e) and "year" in str(e):
            raise BeyondPython from e
        return None


def row(text, pattern, names):
    """Python reads %G and %Y as four digits, so every text has them.
    names(date) is whether Python's date has the fields the text names."""
    try:
        date = read(text, pattern)
    except BeyondPython:
        return None
    if date is None:
        return f"{text}|{pattern}|error|same"
    return f"{text}|{pattern}|{date.isoformat()}|{'same' if names(date) else 'other'}"


def week_rows(year):
    rows = []
    for week in range(0, 55):
        for weekday in range(0, 9) if week in (0, 1, 52, 53, 54) else range(1, 8):
            # The padded text, then the unpadded one where it differs, in a fixed order.
            for text in dict.fromkeys([f"{year:04d}-W{week:02d}-{weekday}", f"{year:04d}-W{week}-{weekday}"]):
                rows.append(row(text, "%G-W%V-%u", lambda d, w=week, u=weekday: tuple(d.isocalendar()) == (year, w, u)))
    return rows


def day_rows(year):
    rows = []
    for day in range(0, 368):
        texts = [f"{year:04d}-{day:03d}"]
        if day in (1, 9, 10, 59, 60, 99, 100, 365, 366) and f"{year:04d}-{day}" != texts[0]:
            texts.append(f"{year:04d}-{day}")
        for text in texts:
            rows.append(row(text, "%Y-%j", lambda d, j=day: (d.year, d.timetuple().tm_yday) == (year, j)))
    return rows


def two_digit_rows():
    rows = []
    for yy in range(100):
        for month, day in ((1, 1), (2, 29), (12, 31)):
            text = f"{yy:02d}-{month:02d}-{day:02d}"
            rows.append(row(text, "%y-%m-%d", lambda d, m=month, dd=day, y=yy: (d.year % 100, d.month, d.day) == (y, m, dd)))
    return rows


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "pattern_python.txt")
    lines = [
        "# Python " + sys.version.split()[0] + "'s datetime.strptime, by tools/pattern_python_table.py:",
        "# text|pattern|Python's date or error|same where the date has the text's fields, other where not",
    ]
    for year in WEEK_YEARS:
        lines += week_rows(year)
    for year in DAY_YEARS:
        lines += day_rows(year)
    lines += two_digit_rows()
    lines = [line for line in lines if line is not None]
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
