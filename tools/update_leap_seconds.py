#!/usr/bin/env python3
"""Writes the built-in leap-second table from a leap-seconds.list.

    python3 tools/update_leap_seconds.py [LIST] [--release 2026f]

LIST defaults to $TZDIR/leap-seconds.list, else
/usr/share/zoneinfo/leap-seconds.list. The list must carry its #h line, the
SHA-1 of its numbers, and pass the checks leap_second_table::read makes. The
tzdata release is read from tzdata.zi beside the list unless --release names
it. The table in libs/Datetime/scales.hpp is rewritten, and the statements of
the old release, expiry, last leap second and entry count there and in
README.md are changed to the new ones; then build and run the tests.
"""

import argparse
import datetime
import hashlib
import os
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "libs" / "Datetime" / "scales.hpp"
README = ROOT / "README.md"
NTP_EPOCH = datetime.date(1900, 1, 1)
BEGIN = re.compile(r"^( *)// Written by tools/update_leap_seconds\.py from tzdata (\S+)'s leap-seconds\.list\.$", re.M)
END = "// End of the written lines.\n"


def fail(message):
    sys.exit(f"update_leap_seconds.py: {message}")


def date_of(ntp_seconds):
    return NTP_EPOCH + datetime.timedelta(days=ntp_seconds // 86400)


def read_list(path):
    """The entries (NTP time, TAI - UTC) and the expiry, checked."""
    try:
        text = path.read_text(encoding="ascii")
    except (OSError, UnicodeDecodeError) as e:
        fail(f"cannot read {path}: {e}")
    hashed = []
    entries = []
    expiry = None
    digest = None
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{path}, line {number}"
        if line.startswith(("#$", "#@")):
            fields = line[2:].split()
            if len(fields) != 1 or not fields[0].isdigit():
                fail(f"{where}: expected one number after {line[:2]}")
            hashed.append(fields[0])
            if line.startswith("#@"):
                if expiry is not None:
                    fail(f"{where}: a second expiry line")
                expiry = int(fields[0])
        elif line.startswith("#h"):
            words = line[2:].split()
            if digest is not None or len(words) != 5 or any(len(w) > 8 for w in words):
                fail(f"{where}: the hash must be one line of five hexadecimal words")
            try:
                digest = "".join(f"{int(w, 16):08x}" for w in words)
            except ValueError:
                fail(f"{where}: the hash must be five hexadecimal words")
        elif line.strip() and not line.startswith("#"):
            fields = line.split("#", 1)[0].split()
            if len(fields) != 2 or not all(f.isdigit() for f in fields):
                fail(f"{where}: expected an NTP time and TAI - UTC")
            time, offset = int(fields[0]), int(fields[1])
            if time % 86400 != 0:
                fail(f"{where}: the time is not a UTC midnight")
            if not entries and (time, offset) != (2272060800, 10):
                fail(f"{where}: the first entry must be 10 s on 1972-01-01")
            if entries and (time <= entries[-1][0] or abs(offset - entries[-1][1]) != 1):
                fail(f"{where}: not after the entry before, or a step other than +1 s or -1 s")
            hashed.extend(fields)
            entries.append((time, offset))
    if not entries or expiry is None or expiry <= entries[-1][0]:
        fail(f"{path}: no entries, no #@ expiry line, or an expiry not after the last entry")
    if digest is None:
        fail(f"{path}: no #h hash line: the list may be cut short")
    if hashlib.sha1("".join(hashed).encode("ascii")).hexdigest() != digest:
        fail(f"{path}: the #h hash is not the SHA-1 of the numbers")
    return entries, expiry


def release_of(path, given):
    if given:
        return given
    zi = path.parent / "tzdata.zi"
    try:
        first = zi.read_text(encoding="ascii").splitlines()[0]
    except (OSError, IndexError, UnicodeDecodeError):
        first = ""
    match = re.fullmatch(r"# version (\S+)", first)
    if not match:
        fail(f"no tzdata release in {zi}: name it with --release")
    return match.group(1)


def table_lines(indent, release, entries, expiry):
    inner = indent + "    "
    lines = [
        f"{indent}// Written by tools/update_leap_seconds.py from tzdata {release}'s leap-seconds.list.\n",
        f"{indent}static const std::int64_t list[][2] = {{\n",
        f"{inner}// NTP seconds and TAI - UTC\n",
    ]
    lines += [f"{inner}{{{time}, {offset}}},  // {date_of(time)}\n" for time, offset in entries]
    lines += [
        f"{indent}}};\n",
        f"{indent}const std::int64_t expiry = {expiry};  // {date_of(expiry)}\n",
        f"{indent}{END}",
    ]
    return "".join(lines)


def current_table(header):
    """The release, entries and expiry that the header holds now."""
    match = BEGIN.search(header)
    end = header.find(END, match.end()) if match else -1
    if end < 0:
        fail(f"no written table in {HEADER}")
    block = header[match.start() : end + len(END)]
    entries = [(int(t), int(o)) for t, o in re.findall(r"\{(\d+), (\d+)\}", block)]
    expiry = re.search(r"expiry = (\d+);", block)
    return match, end + len(END), match.group(2), entries, int(expiry.group(1)) if expiry else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default = pathlib.Path(os.environ.get("TZDIR") or "/usr/share/zoneinfo") / "leap-seconds.list"
    parser.add_argument("list", nargs="?", type=pathlib.Path, default=default)
    parser.add_argument("--release", help="the tzdata release the list is from, such as 2026f")
    args = parser.parse_args()

    entries, expiry = read_list(args.list)
    release = release_of(args.list, args.release)
    header = HEADER.read_text(encoding="utf-8")
    match, end, old_release, old_entries, old_expiry = current_table(header)
    header = header[: match.start()] + table_lines(match.group(1), release, entries, expiry) + header[end:]

    # The prose that names the table: its release, expiry, last leap second and size.
    changes = [(f"tzdata {old_release}", f"tzdata {release}")]
    if old_expiry:
        changes.append((str(date_of(old_expiry)), str(date_of(expiry))))
    if old_entries:
        last, new_last = date_of(old_entries[-1][0]) - datetime.timedelta(days=1), date_of(entries[-1][0])
        new_last -= datetime.timedelta(days=1)
        changes += [(f"leap second of {last}", f"leap second of {new_last}"),
                    (f"last leap second {last}", f"last leap second {new_last}"),
                    (f"{len(old_entries)} entries", f"{len(entries)} entries")]
    readme = README.read_text(encoding="utf-8")
    for old, new in changes:
        if old != new:
            header = header.replace(old, new)
            readme = readme.replace(old, new)
    HEADER.write_text(header, encoding="utf-8")
    README.write_text(readme, encoding="utf-8")
    print(f"{HEADER.relative_to(ROOT)}: tzdata {release}, {len(entries)} entries (was {len(old_entries)}), "
          f"expires {date_of(expiry)} (was {date_of(old_expiry) if old_expiry else 'none'})")


if __name__ == "__main__":
    main()
