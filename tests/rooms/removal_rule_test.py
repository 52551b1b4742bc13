#!/usr/bin/env python3
"""Fails when code under src/ removes a folder tree other than through FileUtils::removeEntry.

QDir::removeRecursively follows a symbolic link standing at the folder it is given, and walks the
tree by path, so a folder swapped for a link during the walk is followed and its target emptied;
FileUtils::removeEntry works by descriptor and unlinks such a link instead.
"""
import re
import sys

from sources import report, sources

CALL = re.compile(r"\bremoveRecursively\b")


def main():
    failures = []
    for file, relative in sources(sys.argv):
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            if CALL.search(line):
                failures.append("src/%s:%d: removes a tree directly; use FileUtils::removeEntry" % (relative, number))
    report(failures)


if __name__ == "__main__":
    main()
