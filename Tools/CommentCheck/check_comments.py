#!/usr/bin/env python3
"""Checks that comments say why, not how far the work has come.

A comment that narrates status or history ("not yet", "so far", "the least of", "a later issue", a
clause ending in "yet") goes stale the day the work moves on; what the system does not do belongs in
the README's "What it does not do" and the areas' READMEs. The check reads the comments of every file
git tracks (C and C++ "//" and "/* */" comments; "#" comments of Python, shell, CMake, TOML and text
tables; strings and code are not comments) and fails on each such phrase.

Usage: check_comments.py [--root REPO] [FILE...]   (without files: every file git tracks under REPO)
Exit status 0 when no comment narrates, 1 with one line per phrase found otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

# Each phrase with what to write instead.
PHRASES = [
    (re.compile(r"\bnot yet\b", re.I), "say what the code does now, or what state the thing is in"),
    (re.compile(r"\bso far\b", re.I), "say what is there, not how much of it is built"),
    (re.compile(r"\bthe least of\b", re.I), "say what it does; what it leaves out goes to a README"),
    (re.compile(r"\blater issues?\b", re.I), "no history or plans in comments"),
    (re.compile(r"\byet\s*(?:$|[.,;:)!?])", re.I), "a clause ending in \"yet\" narrates status"),
]
C_LIKE = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inl", ".mm", ".m")
HASH_LIKE = (".py", ".sh", ".bash", ".cmake", ".toml", ".txt", ".cfg", ".ini", ".yml", ".yaml")
HASH_NAMES = ("CMakeLists.txt", "Makefile")
# Inputs of the fuzz targets and other data read as text are no code.
SKIPPED = ("Tests/Fuzz/Corpus/",)


def c_comments(text):
    """(line number, comment text) of every // and /* */ comment outside string and character literals."""
    found = []
    i, line, n = 0, 1, len(text)
    while i < n:
        ch = text[i]
        if ch == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            found.append((line, text[i + 2:end]))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end
            for offset, part in enumerate(text[i + 2:end].split("\n")):
                found.append((line + offset, part))
            line += text.count("\n", i, end)
            i = end + 2
        elif ch == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_end = text.find("(", i + 2)
            delimiter = text[i + 2:open_end] if open_end >= 0 else ""
            close = text.find(")" + delimiter + '"', open_end + 1) if open_end >= 0 else -1
            end = n if close < 0 else close + len(delimiter) + 2
            line += text.count("\n", i, end)
            i = end
        elif ch == '"' or (ch == "'" and not is_digit_separator(text, i)):
            i += 1
            while i < n and text[i] != ch and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            i += 1
        else:
            i += 1
    return found


def is_digit_separator(text, i):
    """A quote inside a number (1'000'000) separates digits."""
    return 0 < i < len(text) - 1 and re.match(r"[0-9A-Fa-f]", text[i - 1]) and re.match(r"[0-9A-Fa-f]", text[i + 1]) \
        and re.search(r"\b(0[xXbB])?[0-9][0-9A-Fa-f']*$", text[max(0, i - 40):i]) is not None


def hash_comments(text):
    """(line number, comment text) of every # comment: a # at a line's start or after a blank, outside quotes."""
    found = []
    for number, line in enumerate(text.split("\n"), 1):
        quote = None
        for i, ch in enumerate(line):
            if quote:
                if ch == "\\":
                    continue
                if ch == quote and (i == 0 or line[i - 1] != "\\"):
                    quote = None
            elif ch in "\"'":
                quote = ch
            elif ch == "#" and (i == 0 or line[i - 1] in " \t"):
                found.append((number, line[i + 1:]))
                break
    return found


def comments_of(path, text):
    name = os.path.basename(path)
    if name.endswith(C_LIKE):
        return c_comments(text)
    if name in HASH_NAMES or name.endswith(HASH_LIKE) or text.startswith("#!"):
        return hash_comments(text)
    return []


def check_text(path, text):
    faults = []
    for number, comment in comments_of(path, text):
        for pattern, advice in PHRASES:
            match = pattern.search(comment)
            if match:
                faults.append(f"{path}:{number}: \"{match.group(0).strip()}\" in a comment ({advice}):{comment.rstrip()}")
    return faults


def tracked_files(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
    return [name for name in listed.decode("utf-8").split("\0") if name and not name.startswith(SKIPPED)]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args(argv)
    files = args.files or tracked_files(args.root)
    faults = []
    for name in files:
        path = os.path.join(args.root, name) if not args.files else name
        if not os.path.isfile(path) or os.path.islink(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            faults.extend(check_text(name, f.read()))
    for fault in faults:
        print(fault)
    if faults:
        print(f"comment check: {len(faults)} status phrase(s) in comments: say why, not how far the work has come")
        return 1
    print(f"comment check: no comment of {len(files)} files narrates status")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
