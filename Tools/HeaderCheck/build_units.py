"""The sources a configured build compiles in a translation unit of their own, which the header check
need not compile again.

A unity batch of several sources can hide a source's missing include behind an earlier source, and
even behind a later one (a template's dependent calls are looked up again at the end of the unit).
A source that is the only file of its unit (a target or file kept out of unity builds, or a batch of
one) has no such neighbour: when the build compiles it, it compiles alone. It counts only when the
build compiles it over the same include root, and when the source tests no macro itself (the build
defines some the check does not, e.g. the sanitizer's, which could switch on code the build never
sees); the headers it includes are checked on their own anyway. A header the build forces into it
(a precompiled one) must hold nothing but includes of headers the source includes itself, as the
script registrations' parts share one: then it brings the source nothing the source lacks.
"""
import json
import os
import re

UNITY_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
CONDITIONAL = re.compile(r'^\s*#\s*(if|ifdef|ifndef|elif)\b', re.MULTILINE)


FORCED_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]\s*$')
# What else CMake writes into a precompiled header's source besides its includes.
FORCED_FRAME = re.compile(r'^\s*(/\*.*\*/|//.*|#\s*ifdef\s+__cplusplus|#\s*endif\b.*)?\s*$')


def _compiles_over_root(words, root):
    return any(w == "-I" + root for w in words) or any(
        a == "-I" and b == root for a, b in zip(words, words[1:]))


def _forced_headers(words):
    """The headers the command forces into its unit (g++'s `-include h`, clang's `-Xclang -include
    -Xclang h`), or None when it forces one in a way not read here. clang's `-include-pch` must name
    the precompiled form of a forced header (CMake's `<header>.pch`)."""
    forced, precompiled = [], []
    rest = [w for w in words if w != "-Xclang"]
    for at, word in enumerate(rest):
        if word in ("-include", "-include-pch"):
            if at + 1 == len(rest):
                return None
            (forced if word == "-include" else precompiled).append(rest[at + 1])
        elif word.startswith("-include"):
            return None
    if any(p[:-len(".pch")] not in forced for p in precompiled if p.endswith(".pch")) or any(
            not p.endswith(".pch") for p in precompiled):
        return None
    return forced


def _brings_nothing_new(header, source):
    """Whether the forced header holds only includes the source has itself, each found where the
    source's own include finds it (over the include root, nothing of that name beside the source)."""
    try:
        with open(header, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        with open(source, encoding="utf-8", errors="replace") as f:
            own = set(UNITY_INCLUDE.findall(f.read()))
    except OSError:
        return False
    for line in lines:
        included = FORCED_INCLUDE.match(line)
        if included:
            name = included.group(1)
            if name not in own or os.path.exists(os.path.join(os.path.dirname(source), name)):
                return False
        elif not FORCED_FRAME.match(line):
            return False
    return True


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
        words = command.split()
        forced = _forced_headers(words)
        if forced is None or not _compiles_over_root(words, root):
            continue
        directory = entry.get("directory", "")
        unit = os.path.join(directory, entry["file"])
        if forced and not all(_brings_nothing_new(os.path.join(directory, h), unit) for h in forced):
            continue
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
