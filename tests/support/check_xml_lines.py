#!/usr/bin/env python3
"""Parses every line of a file as a whole XML 1.0 document with expat, a
strict parser: exit 0 when each is well-formed, else 1 with the first
failures listed."""

import sys
import xml.parsers.expat


def failures(path):
    with open(path, "rb") as f:
        for number, line in enumerate(f.read().split(b"\n"), start=1):
            if not line:
                continue
            parser = xml.parsers.expat.ParserCreate()
            try:
                parser.Parse(line, True)
            except xml.parsers.expat.ExpatError as error:
                yield "line %d: %s: %r" % (number, error, line[:200])


def main():
    found = list(failures(sys.argv[1]))
    for failure in found[:20]:
        print(failure)
    print("%d documents not well-formed" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
