"""The sources a configured build compiles in a translation unit of their own, which the header check
need not compile again.

A unity batch of several sources can hide a source's missing include behind an earlier source, and
even behind a later one (a template's dependent calls are looked up again at the end of the unit).
A source that is the only file of its unit (a target or file kept out of unity builds, or a batch of
one) has no such neighbour: when the build compiles it, it compiles alone. It counts only when the
build compiles it over the same include root, forces no header into it, and when the source tests no
macro itself (the build defines some the check does not, e.g. the sanitizer's, which could switch
on code the build never sees); the headers it includes are checked on their own anyway.
"""
import json
import os
import re

UNITY_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
CONDITIONAL = re.compile(r'^\s*#\s*(if|ifdef|ifndef|elif)\b', re.MULTILINE)


def _compiles_over_root(command, root):
    words = command.split()
    if "-include" in words or any(w.startswith("-include") for w in words):
        return False
    return any(w == "-I" + root for w in words) or any(
        a == "-I" and b == root for a, b in zip(words, words[1:]))


def _tests_no_macro(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return CONDITIONAL.search(f.read()) is None
    except OSError:
        return False


def compiled_alone(build, root):
    """Repository-relative paths of the sources the build in `build` compiles alone (empty when the
    build has no compile_commands.json)."""
    try:
        with open(os.path.join(build, "compile_commands.json")) as f:
            entries = json.load(f)
    except (OSError, ValueError):
        return set()
    alone = set()
    for entry in entries:
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        if not _compiles_over_root(command, root):
            continue
        unit = os.path.join(entry.get("directory", ""), entry["file"])
        if os.path.basename(os.path.dirname(unit)) == "Unity":
            try:
                with open(unit) as f:
                    sources = UNITY_INCLUDE.findall(f.read())
            except OSError:
                continue
            if len(sources) != 1:
                continue
            unit = sources[0]
        relative = os.path.relpath(os.path.realpath(unit), os.path.realpath(root))
        if not relative.startswith("..") and relative.endswith(".cpp") and _tests_no_macro(unit):
            alone.add(relative)
    return alone
