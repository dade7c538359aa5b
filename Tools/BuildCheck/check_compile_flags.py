#!/usr/bin/env python3
"""Checks that every compile of a configured build leaves floating point as written: each command turns
contraction off (-ffp-contract=off, and nothing after it turns it back on) and none asks for fast-math or
its parts. A fused multiply-add or a reassociated sum changes the simulation's bits with the compiler and
the target, and the sample run's hash with them.

In a build configured with QUARN_WARNINGS_AS_ERRORS (scripts/test's, see scripts/lib/sanitizer-build.sh)
every compile also makes warnings errors (-Werror, and no -Wno-error after it), but for the classes protoc
writes (*.pb.cc): another protoc writes other code, and its warnings stay warnings.

Usage: check_compile_flags.py <build folder>   (reads its compile_commands.json and CMakeCache.txt)
"""
import json
import os
import re
import shlex
import sys

UNSAFE = ("-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-fassociative-math", "-freciprocal-math",
          "-ffp-model=fast")


def problems(arguments, warnings_as_errors=False):
    """What is wrong with one compile's arguments, or an empty list."""
    found = [f"asks for {argument}" for argument in arguments if argument in UNSAFE]
    contraction = [argument for argument in arguments if argument.startswith("-ffp-contract=")]
    if not contraction:
        found.append("does not turn floating-point contraction off (-ffp-contract=off)")
    elif contraction[-1] != "-ffp-contract=off":
        found.append(f"turns contraction back on ({contraction[-1]})")
    if warnings_as_errors:
        errors = [argument for argument in arguments if argument in ("-Werror", "-Wno-error")]
        if not errors:
            found.append("leaves warnings as warnings (no -Werror)")
        elif errors[-1] != "-Werror":
            found.append("turns warnings as errors back off (-Wno-error)")
    return found


def warnings_are_errors(build):
    """Whether the build folder was configured with QUARN_WARNINGS_AS_ERRORS on."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = f.read()
    except FileNotFoundError:
        return False
    value = re.search(r"^QUARN_WARNINGS_AS_ERRORS:BOOL=(.*)$", cache, re.M)
    return value is not None and value.group(1).strip().upper() in ("ON", "TRUE", "YES", "1")


def main(argv):
    if len(argv) != 1:
        print("usage: check_compile_flags.py <build folder>", file=sys.stderr)
        return 2
    warnings_as_errors = warnings_are_errors(argv[0])
    with open(os.path.join(argv[0], "compile_commands.json")) as f:
        commands = json.load(f)
    failures = 0
    for entry in commands:
        arguments = entry.get("arguments") or shlex.split(entry.get("command", ""))
        for problem in problems(arguments, warnings_as_errors and not entry["file"].endswith(".pb.cc")):
            print(f"{entry['file']}: its compile {problem}")
            failures += 1
    if not commands:
        print("check_compile_flags: the build lists no compile")
        return 1
    if failures:
        return 1
    print(f"check_compile_flags: all {len(commands)} compiles keep floating point as written"
          + (" and make warnings errors" if warnings_as_errors else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
