#!/usr/bin/env python3
"""Fails when a source file under src/ grows past what one reader holds: such a file is split
along its concerns, one concern per file."""
import sys

from sources import report, sources

LIMIT = 800


def main():
    failures = []
    for file, relative in sources(sys.argv):
        lines = file.read_text(encoding="utf-8").splitlines()
        if len(lines) > LIMIT:
            failures.append("src/%s: %d lines, over %d" % (relative, len(lines), LIMIT))
    report(failures)


if __name__ == "__main__":
    main()
