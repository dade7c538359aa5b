#!/usr/bin/env python3
"""Checks that every compile of a configured build leaves floating point as written: each command turns
contraction off (-ffp-contract=off, and nothing after it turns it back on) and none asks for fast-math or
its parts. A fused multiply-add or a reassociated sum changes the simulation's bits with the compiler and
the target, and the sample run's hash with them.

Usage: check_compile_flags.py <build folder>   (reads its compile_commands.json)
"""
import json
import os
import shlex
import sys

UNSAFE = ("-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-fassociative-math", "-freciprocal-math",
          "-ffp-model=fast")


def problems(arguments):
    """What is wrong with one compile's arguments, or an empty list."""
    found = [f"asks for {argument}" for argument in arguments if argument in UNSAFE]
    contraction = [argument for argument in arguments if argument.startswith("-ffp-contract=")]
    if not contraction:
        found.append("does not turn floating-point contraction off (-ffp-contract=off)")
    elif contraction[-1] != "-ffp-contract=off":
        found.append(f"turns contraction back on ({contraction[-1]})")
    return found


def main(argv):
    if len(argv) != 1:
        print("usage: check_compile_flags.py <build folder>", file=sys.stderr)
        return 2
    with open(os.path.join(argv[0], "compile_commands.json")) as f:
        commands = json.load(f)
    failures = 0
    for entry in commands:
        arguments = entry.get("arguments") or shlex.split(entry.get("command", ""))
        for problem in problems(arguments):
            print(f"{entry['file']}: its compile {problem}")
            failures += 1
    if not commands:
        print("check_compile_flags: the build lists no compile")
        return 1
    if failures:
        return 1
    print(f"check_compile_flags: all {len(commands)} compiles keep floating point as written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
