#!/usr/bin/env python3
"""Fails when an include under src/ goes against the order of the rooms.

platform -> history -> ui -> {history-panel, canvas, settings} -> app: a room includes itself
and rooms before it; the three siblings never include each other; inside canvas, model
includes no other canvas folder (and nothing of ui); the thumbnailer includes only itself.
"""
import re
import sys

from sources import report, sources

RANK = {"platform": 0, "history": 1, "ui": 2, "history-panel": 3, "canvas": 3, "settings": 3, "app": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def room(path):
    """The room of a path relative to src/, and its canvas folder when in canvas."""
    parts = path.split("/")
    if parts[0] == "canvas":
        return "canvas", parts[1] if len(parts) > 2 else None
    return parts[0], None


def violation(source, target):
    src_room, src_sub = room(source)
    if src_room == "thumbnail-extension":
        return "the thumbnailer shares no code with the application"
    dst_room, dst_sub = room(target)
    if dst_room not in RANK:
        return "unknown room " + dst_room
    if src_room not in RANK:
        return "file outside every room"
    if src_room == dst_room:
        if src_room == "canvas" and src_sub == "model" and dst_sub != "model":
            return "canvas/model includes no other canvas folder"
        return None
    if src_room == "canvas" and src_sub == "model" and dst_room == "ui":
        return "canvas/model includes no interface kit"
    if RANK[dst_room] >= RANK[src_room]:
        return "%s may not include %s" % (src_room, dst_room)
    return None


def main():
    failures = []
    for file, relative in sources(sys.argv):
        for target in INCLUDE.findall(file.read_text(encoding="utf-8")):
            if "/" not in target:
                if relative.startswith("thumbnail-extension/"):
                    continue
                failures.append("%s: \"%s\": include by room path" % (relative, target))
                continue
            reason = violation(relative, target)
            if reason:
                failures.append('src/%s includes "%s": %s' % (relative, target, reason))
    report(failures)


if __name__ == "__main__":
    main()
