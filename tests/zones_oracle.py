#!/usr/bin/env python3
"""Writes what Python's zoneinfo says of every zone of the installed tzdata,
for zones_test's oracle tests to compare with.

    zones_oracle.py OUTPUT [SEED]

Lines of OUTPUT:
    D directory version       the directory zoneinfo reads, tzdata's version
    Z name                    a zone (one name for each distinct file)
    U second offset dst abbreviation fold
                              a UTC instant (seconds since 1970): the offset,
                              DST (dst() != 0), abbreviation and fold there
    L second kind earlier later
                              a wall-clock reading (local seconds since 1970):
                              0 unique, 1 skipped, 2 repeated, and the offsets
                              that give its earlier and its later instant

The instants: random ones over 1800-9999, each transition of the file and
each the rule makes in the years after it, in 2100, 2400-2450 and 9999,
with 1 s and 1 h either side; the readings: every quarter hour of local time
within two hours of a sample of those transitions, and each second either
side of where one starts and ends in local time.
"""

import datetime
import hashlib
import os
import random
import sys
import zoneinfo
import zoneinfo._zoneinfo as pure_zoneinfo  # the same reader in Python, whose transitions are visible

EPOCH = datetime.datetime(1970, 1, 1)
LOW = int((datetime.datetime(1800, 1, 1) - EPOCH).total_seconds())
HIGH = int((datetime.datetime(9999, 12, 29) - EPOCH).total_seconds())
UTC = datetime.timezone.utc


def directory():
    for path in zoneinfo.TZPATH:
        if os.path.isfile(os.path.join(path, "UTC")):
            return path
    sys.exit("no zone directory among " + repr(zoneinfo.TZPATH))


def version(path):
    try:
        with open(os.path.join(path, "tzdata.zi"), encoding="ascii") as f:
            line = f.readline().strip()
        return line[len("# version "):] if line.startswith("# version ") else "unknown"
    except OSError:
        return "unknown"


def utc_line(zone, second):
    local = (EPOCH + datetime.timedelta(seconds=second)).replace(tzinfo=UTC).astimezone(zone)
    offset = int(local.utcoffset().total_seconds())
    dst = 1 if local.dst() else 0
    return "U %d %d %d %s %d" % (second, offset, dst, local.tzname(), local.fold)


def offset_at(zone, second):
    utc = (EPOCH + datetime.timedelta(seconds=second)).replace(tzinfo=UTC)
    return int(utc.astimezone(zone).utcoffset().total_seconds())


def local_line(zone, second):
    naive = EPOCH + datetime.timedelta(seconds=second)
    offsets = []
    back = []
    for fold in (0, 1):
        offset = int(naive.replace(tzinfo=zone, fold=fold).utcoffset().total_seconds())
        utc = (EPOCH + datetime.timedelta(seconds=second - offset)).replace(tzinfo=UTC)
        offsets.append(offset)
        back.append(utc.astimezone(zone).replace(tzinfo=None, fold=0) == naive)
    if offsets[0] == offsets[1]:
        return "L %d 0 %d %d" % (second, offsets[0], offsets[0])
    if back[0] and back[1]:
        return "L %d 2 %d %d" % (second, offsets[0], offsets[1])  # fold=0 is the earlier
    return "L %d 1 %d %d" % (second, offsets[1], offsets[0])  # fold=1 reads with the offset after


def rule_transitions(pure):
    """The UTC instants of the rule's changes in a few years after the
    file's last transition and in 2100, 2400-2450 and 9999."""
    after = pure._tz_after
    if not hasattr(after, "transitions"):
        return []
    last = pure._trans_utc[-1] if pure._trans_utc else 0
    first_year = (EPOCH + datetime.timedelta(seconds=last)).year
    years = list(range(first_year, first_year + 4)) + [2100] + list(range(2400, 2451, 7)) + [9998]
    found = []
    for year in years:
        start, end = after.transitions(year)
        for t in (start - after.std.utcoff.total_seconds(), end - after.dst.utcoff.total_seconds()):
            if last < t < HIGH:
                found.append(int(t))
    return found


def main():
    out_path = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 20261226)
    path = directory()
    seen = set()
    lines = ["D %s %s" % (path, version(path))]
    for name in sorted(zoneinfo.available_timezones()):
        with open(os.path.join(path, name), "rb") as f:
            digest = hashlib.sha256(f.read()).digest()
        if digest in seen:
            continue
        seen.add(digest)
        zone = zoneinfo.ZoneInfo.no_cache(name)
        lines.append("Z " + name)
        pure = pure_zoneinfo.ZoneInfo.no_cache(name)
        transitions = [t for t in pure._trans_utc if LOW < t < HIGH] + rule_transitions(pure)
        instants = set(rng.randrange(LOW, HIGH) for _ in range(40))
        for t in transitions:
            instants.update((t - 3600, t - 1, t, t + 1, t + 3600))
        lines.extend(utc_line(zone, s) for s in sorted(instants))
        sample = transitions if len(transitions) <= 16 else rng.sample(transitions, 16)
        readings = set()
        for t in sample:
            local_before = offset_at(zone, t - 1)
            local_after = offset_at(zone, t)
            for edge in (t + local_before, t + local_after):
                readings.update((edge - 1, edge, edge + 1))
            centre = (t + local_after) // 900 * 900
            readings.update(range(centre - 7200, centre + 7201, 900))
        lines.extend(local_line(zone, s) for s in sorted(readings) if LOW < s < HIGH)
    with open(out_path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
