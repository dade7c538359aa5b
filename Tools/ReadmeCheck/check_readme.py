#!/usr/bin/env python3
"""Checks that the top-level README stays a newcomer's page: short, and with both set-up commands.

A README past MAX_LINES lines, or with a line longer than MAX_LINE_LENGTH characters (which holds a
paragraph's worth on one line, however short the file looks), has taken in what belongs to the areas'
READMEs or to docs/, and one without a set-up command no longer tells a newcomer how to run or test the
system. Each command must stand on a line of its own (an indented code line), as the README shows it.

Usage: check_readme.py [--readme REPO/README.md]
Exit status 0 when the README passes, 1 with one line per fault otherwise.
"""
import argparse
import sys

MAX_LINES = 400
MAX_LINE_LENGTH = 120
SET_UP_COMMANDS = ("scripts/install-deps && scripts/run", "scripts/install-deps && scripts/test")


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
    args = parser.parse_args(argv)
    faults = check(args.readme)
    for fault in faults:
        print(fault)
    if faults:
        print(f"readme check: {len(faults)} fault(s)")
        return 1
    print("readme check: the README is short, in short lines, and holds both set-up commands")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
