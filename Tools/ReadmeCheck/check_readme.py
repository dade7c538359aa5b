#!/usr/bin/env python3
"""Checks that the top-level README stays a newcomer's page (short, with both set-up commands), and that
every folder's README is written in short lines.

A README past MAX_LINES lines, or with a line longer than MAX_LINE_LENGTH characters (which holds a
paragraph's worth on one line, however short the file looks), has taken in what belongs to the areas'
READMEs or to docs/, and one without a set-up command no longer tells a newcomer how to run or test the
system. Each command must stand on a line of its own (an indented code line), as the README shows it.

With --folders ROOT, every README.md in ROOT's folders (hidden folders and build folders aside) keeps the same
line limit: an area's README is read beside its code, and a line that holds a paragraph or a table row of many
facts is one that a reader has to scroll. The one exemption: a line that is a single word once its list
marker, quote marker or table pipes are set aside (a URL or a path too long to break) may pass the limit.

Usage: check_readme.py [--readme REPO/README.md] [--folders REPO]
Exit status 0 when the READMEs pass, 1 with one line per fault otherwise.
"""
import argparse
import os
import re
import sys

MAX_LINES = 400
MAX_LINE_LENGTH = 120
SET_UP_COMMANDS = ("scripts/install-deps && scripts/run", "scripts/install-deps && scripts/test")
# The marks a line may open with before its one unbreakable word: a list item, a quote, a table cell.
LINE_MARKS = re.compile(r'^\s*(?:[-*>]|\d+\.|\|)?\s*')


def unbreakable(line):
    """True for a line that is one word (a URL or a path) after its opening mark and before any closing
    table pipe."""
    word = LINE_MARKS.sub("", line, count=1).rstrip().rstrip("|").strip()
    return bool(word) and not any(ch.isspace() for ch in word)


def long_line_faults(path, lines, exempt_words):
    faults = []
    for number, line in enumerate(lines, 1):
        if len(line) > MAX_LINE_LENGTH and not (exempt_words and unbreakable(line)):
            faults.append(f"{path}:{number}: {len(line)} characters, more than {MAX_LINE_LENGTH}: wrap the line, or "
                          "write a long table row as a list")
    return faults


def folder_readmes(root):
    """The README.md files of root's folders, the top one aside, in a stable order."""
    found = []
    for folder, folders, files in os.walk(root):
        top = os.path.samefile(folder, root)
        folders[:] = sorted(name for name in folders
                            if not name.startswith(".") and not (top and name.startswith("build")))
        if not top and "README.md" in files:
            found.append(os.path.join(folder, "README.md"))
    return sorted(found)


def check_folders(root):
    faults = []
    for path in folder_readmes(root):
        with open(path, encoding="utf-8") as f:
            faults += long_line_faults(os.path.relpath(path, root), f.read().splitlines(), exempt_words=True)
    return faults


def check(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    faults = []
    if len(lines) > MAX_LINES:
        faults.append(f"{path}: {len(lines)} lines, more than {MAX_LINES}: move details to the areas' READMEs "
                      "or docs/")
    for number, line in enumerate(lines, 1):
        if len(line) > MAX_LINE_LENGTH:
            faults.append(f"{path}:{number}: {len(line)} characters, more than {MAX_LINE_LENGTH}: wrap the line, or "
                          "move the detail to the areas' READMEs or docs/")
    commands = {line.strip() for line in lines}
    for command in SET_UP_COMMANDS:
        if command not in commands:
            faults.append(f"{path}: the set-up command \"{command}\" is missing (it must stand on a line of its own)")
    return faults


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--readme", default="README.md")
    parser.add_argument("--folders", help="the root whose folders' READMEs keep the line limit too")
    args = parser.parse_args(argv)
    faults = check(args.readme)
    if args.folders:
        faults += check_folders(args.folders)
    for fault in faults:
        print(fault)
    if faults:
        print(f"readme check: {len(faults)} fault(s)")
        return 1
    folders = f"; {len(folder_readmes(args.folders))} folder READMEs in short lines" if args.folders else ""
    print(f"readme check: the README is short, in short lines, and holds both set-up commands{folders}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
