#!/usr/bin/env python3
"""Checks that every Transfer template defined in a .cpp is instantiated there for every backend.

A class's `template <class TransferFunction> void X::Transfer(TransferFunction&)` defined in a .cpp is
seen by other files only as a declaration: they link to the copies this file emits. Calls within the
file instantiate it implicitly, but an optimising compiler that inlines all of them emits no copy, so
a debug build links and an optimised one does not. QUARN_INSTANTIATE_TRANSFER(X) (or
QUARN_IMPLEMENT_TRANSFER_ENTRIES(X), which expands it) after the definition emits one copy per
backend; hand-written `template void X::Transfer<...>` lines are refused so that the backend list
stays in that one macro.

Usage: check_transfers.py [--root REPO]
Exit status 0 when every definition is instantiated, 1 with one line per fault otherwise.
"""
import argparse
import os
import re
import sys

# Build folders (build, build-tsan, ...) and hidden folders hold no sources of ours.
SKIPPED_PREFIXES = ("build", ".")

DEFINITION = re.compile(
    r"template\s*<\s*(?:class|typename)\s+(\w+)\s*>\s*(?:inline\s+)?void\s+((?:\w+\s*::\s*)+)Transfer\s*\(\s*\1\s*&")
INSTANTIATION_MACRO = re.compile(r"\bQUARN_(?:INSTANTIATE_TRANSFER|IMPLEMENT_TRANSFER_ENTRIES)\s*\(\s*([\w:\s]+?)\s*\)")
HAND_INSTANTIATION = re.compile(r"^[ \t]*template\s+void\s+((?:\w+\s*::\s*)+)Transfer\s*<", re.MULTILINE)
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'', re.DOTALL)


def sources_under(root):
    found = []
    for directory, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders if not s.startswith(SKIPPED_PREFIXES))
        found.extend(os.path.join(directory, name) for name in sorted(files) if name.endswith(".cpp"))
    return found


def without_comments(text):
    """The text with comments and string literals blanked, newlines kept so line numbers hold."""
    return COMMENT_OR_STRING.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def plain_name(qualified):
    return re.sub(r"\s+", "", qualified).rstrip(":")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def faults_in(path, shown_path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = without_comments(f.read())
    # Each name's last instantiation macro: a definition must come before it.
    instantiated = {}
    for match in INSTANTIATION_MACRO.finditer(text):
        instantiated[plain_name(match.group(1))] = match.start()
    faults = []
    for match in DEFINITION.finditer(text):
        name = plain_name(match.group(2))
        if instantiated.get(name, -1) < match.start():
            faults.append(f"{shown_path}:{line_of(text, match.start())}: {name}::Transfer is defined here but not "
                          f"followed by QUARN_INSTANTIATE_TRANSFER({name}) or QUARN_IMPLEMENT_TRANSFER_ENTRIES({name}); "
                          f"other files link to its explicit instantiations")
    hand_instantiated = set()
    for match in HAND_INSTANTIATION.finditer(text):
        name = plain_name(match.group(1))
        if name in hand_instantiated:
            continue
        hand_instantiated.add(name)
        faults.append(f"{shown_path}:{line_of(text, match.start())}: instantiates {name}::Transfer by hand; "
                      f"use QUARN_INSTANTIATE_TRANSFER({name}), which lists every backend")
    return faults


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".", help="repository root (default: the current folder)")
    args = parser.parse_args(argv)
    faults = []
    for path in sources_under(args.root):
        faults.extend(faults_in(path, os.path.relpath(path, args.root)))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
