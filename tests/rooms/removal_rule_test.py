#!/usr/bin/env python3
"""Fails when code under src/ removes a folder tree other than through FileUtils::removeEntry.

QDir::removeRecursively follows a symbolic link standing at the folder it is given and empties
the link's target; FileUtils::removeEntry unlinks such a link instead. It alone may call it.
"""
import pathlib
import re
import sys

ALLOWED = {"platform/file_utils.cpp"}
CALL = re.compile(r"\bremoveRecursively\b")


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    failures = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        relative = file.relative_to(src).as_posix()
        if relative in ALLOWED:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            if CALL.search(line):
                failures.append("src/%s:%d: removes a tree directly; use FileUtils::removeEntry" % (relative, number))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
