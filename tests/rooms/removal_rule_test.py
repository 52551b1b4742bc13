#!/usr/bin/env python3
"""Fails when code under src/ removes a folder tree other than through FileUtils::removeEntry.

QDir::removeRecursively follows a symbolic link standing at the folder it is given and empties
the link's target; FileUtils::removeEntry unlinks such a link instead. It alone may call it.
"""
import re
import sys

from sources import report, sources

ALLOWED = {"platform/file_utils.cpp"}
CALL = re.compile(r"\bremoveRecursively\b")


def main():
    failures = []
    for file, relative in sources(sys.argv):
        if relative in ALLOWED:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            if CALL.search(line):
                failures.append("src/%s:%d: removes a tree directly; use FileUtils::removeEntry" % (relative, number))
    report(failures)


if __name__ == "__main__":
    main()
