"""The source files under src/ that the rooms' rules read, and how a rule reports."""
import pathlib
import sys


def sources(argv):
    """Each C++ file under the folder named on the command line (src by default), with its
    path relative to that folder, in a steady order."""
    src = pathlib.Path(argv[1] if len(argv) > 1 else "src")
    for file in sorted(src.rglob("*")):
        if file.suffix in (".h", ".cpp"):
            yield file, file.relative_to(src).as_posix()


def report(failures):
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)
