#!/usr/bin/env python3
"""Checks the benchmarks' sources (bench/) for the faults that make a figure meaningless:

- A benchmark that does not check its result: every function registered with BENCHMARK or
  BENCHMARK_TEMPLATE must call CheckResult (bench/CheckResult.h) outside its timed loop
  (`for (auto _ : state)`), directly or through a function of bench/ that does. A benchmark whose work
  went wrong (a parse that stopped early) would otherwise look fast.
- A benchmark that writes to the standard output, where Google Benchmark's report goes (a
  --benchmark_format=json report would no longer parse): diagnostics go to the standard error.
- A program whose goals are decided by a method of its own: every program (bench/*Bench.cpp) answers
  `--check-goals` in its main (directly or through a function of bench/ that holds the option), and its
  main reaches one of bench/MedianTime.h's verdicts (MeetsRatioGoals, MeetsPairGoals,
  MeetsBenchmarkGoals: subject and peer timed by turns, the median ratio of at least 7 pairs), so that
  the same goal reads alike in every program.
- A goal whose peer is the engine measured against itself: a peer's timed work (followed through the
  functions of bench/ it calls) must not reach the engine's own code (benchmark_peers.py says what counts),
  unless bench/EnginePathPeers.txt names the program and the peer with the reason the engine's path is the
  point of the comparison; a line there that no peer needs is refused too, so the list only shrinks.

Usage: check_benchmarks.py <bench folder>
"""
import os
import re
import sys

import benchmark_peers

REGISTRATION = re.compile(r"\bBENCHMARK(?:_TEMPLATE)?\s*\(\s*(?:\w+::)*(\w+)")
# A function definition's head: a name, its parameters, then its body (qualifiers between).
DEFINITION = re.compile(r"\b(\w+)\s*\(([^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*)\)\s*(?:const\s*)?(?:noexcept\s*)?"
                        r"(?:override\s*)?(?:->\s*[\w:<>,\s*&]+)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"}
TIMED_LOOP = re.compile(r"\bfor\s*\(\s*(?:const\s+)?auto\s*&?\s*\w+\s*:\s*state\s*\)")
STANDARD_OUTPUT = re.compile(r"(?<![\w:.>])(?:std::)?(?:printf|puts|putchar|vprintf)\s*\(|std::cout\b"
                             r"|\b(?:fprintf|vfprintf|fputs|fputc|fwrite)\s*\((?:[^;]*,)?\s*stdout\s*[,)]")


LITERALS = r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\''
# The verdicts of bench/MedianTime.h; a program's main must reach one.
GOAL_VERDICTS = {"MeetsRatioGoals", "MeetsPairGoals", "MeetsBenchmarkGoals"}
GOALS_OPTION = '"--check-goals"'
# The peers whose timed code is the engine's own path by intent, one a line with its reason.
ALLOWED_PEERS = "EnginePathPeers.txt"


def strip(text, keep_strings=False):
    """The text with comments and string and character literals (unless keep_strings) blanked, line
    breaks and offsets kept. Comments are found past literals, so a "//" inside a string stays."""
    def blank(match):
        if keep_strings and not match.group(0).startswith("/"):
            return match.group(0)
        return re.sub(r"[^\n]", " ", match.group(0))
    return re.sub(r"//[^\n]*|/\*.*?\*/|" + LITERALS, blank, text, flags=re.S)


def matching_brace(text, start):
    """The index just past the brace that closes the one at `start`."""
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index + 1
    return len(text)


def definitions(text, spans=False):
    """[(name, body)] of the function definitions in `text` (comments stripped), in order; with spans,
    [(name, body, start, end)] with the body's offsets."""
    found = []
    for match in DEFINITION.finditer(text):
        if match.group(1) in NOT_FUNCTIONS:
            continue
        body_start = match.end() - 1
        body_end = matching_brace(text, body_start)
        found.append((match.group(1), text[body_start:body_end], body_start, body_end) if spans
                     else (match.group(1), text[body_start:body_end]))
    return found


def reaching(visible, names):
    """The names of `visible` ([(name, body)]) whose bodies mention one of `names` (a call, or the function
    handed on as an argument), directly or through another such function, together with `names`."""
    found = set(names)
    while True:
        more = {name for name, body in visible if name not in found and mentions(body, found)}
        if not more:
            return found
        found |= more


def mentions(body, names):
    """Whether `body` names one of `names` (a call, or a function handed on as an argument)."""
    return any(re.search(r"\b" + re.escape(name) + r"\b", body) for name in names)


def goals_problems(file, visible, own_holders, header_holders):
    """The problems of one program's --check-goals: the program answers the option (its main or a function
    of its own holds it, or main reaches a function of bench/ that does) and decides through a verdict of
    bench/MedianTime.h (main, or a function of its own holding the option, reaches one)."""
    mains = [body for name, body in visible if name == "main"]
    if not mains:
        return [f"bench/{file}: has no main of its own, so no --check-goals: write one that answers it through "
                "bench/MedianTime.h (RunBenchmarksOrGoals, or a CheckGoals deciding through MeetsRatioGoals, "
                "MeetsPairGoals or MeetsBenchmarkGoals)"]
    main = mains[0]
    deciders = reaching(visible, GOAL_VERDICTS)
    problems = []
    if not own_holders and not mentions(main, reaching(visible, header_holders) - {"main"}):
        problems.append(f"bench/{file}: main does not answer --check-goals")
    elif not mentions(main, deciders) and not own_holders & deciders:
        problems.append(f"bench/{file}: its --check-goals decides by a method of its own: decide through "
                        "MeetsRatioGoals, MeetsPairGoals or MeetsBenchmarkGoals (bench/MedianTime.h), the median "
                        "ratio of interleaved pairs")
    return problems


def outside_timed_loops(body):
    """The body with every timed loop (its head and its statement or block) blanked."""
    while True:
        match = TIMED_LOOP.search(body)
        if match is None:
            return body
        end = match.end()
        rest = body[end:]
        brace = len(rest) - len(rest.lstrip())
        if rest[brace:brace + 1] == "{":
            end = matching_brace(body, end + brace)
        else:
            semicolon = body.find(";", end)
            end = len(body) if semicolon < 0 else semicolon + 1
        body = body[:match.start()] + " " * (end - match.start()) + body[end:]


def calls(body, names):
    """Whether `body` calls one of `names`, with explicit template arguments (`Run<&Sides::Serial>(state)`) or
    without."""
    return any(re.search(r"\b" + re.escape(name) + r"\s*(?:<[^;{}()<>]*>\s*)?\(", body) for name in names)


def peer_problems(folder, sources, raws):
    """The problems of the goals' peers: a peer whose timed code reaches the engine and is not on the list
    of peers on the engine's path (bench/EnginePathPeers.txt), and a line of that list no peer needs."""
    root = os.path.dirname(os.path.abspath(folder))
    allowed, problems = benchmark_peers.load_allowed(os.path.join(folder, ALLOWED_PEERS))
    problems = [f"bench/{problem}" for problem in problems]
    used = set()
    cache = {}
    callables = {file: benchmark_peers.callables(text) for file, text in sources.items()}
    types = {file: set(benchmark_peers.TYPE_DECLARATION.findall(text)) for file, text in sources.items()}
    declared = {file: benchmark_peers.variables(text) for file, text in sources.items()}
    for file, text in sources.items():
        if not file.endswith("Bench.cpp"):
            continue
        # What the program sees of bench/: its own code and the headers it includes.
        seen = [file] + sorted(benchmark_peers.bench_includes(folder, raws[file], raws))
        visible = {}
        typed = {}
        for other in seen:
            for name, parameters, body, owner in callables[other]:
                visible.setdefault(name, []).append((parameters, body, owner))
            for name, kinds in declared[other].items():
                typed.setdefault(name, []).extend(kinds)
        bench_names = set(visible).union(*(types[other] for other in seen))
        engine = tuple(names - bench_names for names in benchmark_peers.engine_names(root, raws[file], cache))
        registered = set(REGISTRATION.findall(text))
        for number, peer, (kind, code) in benchmark_peers.peers(text, strip(raws[file], keep_strings=True),
                                                                   registered):
            if kind == "benchmark":
                start = " ".join(benchmark_peers.timed_part(body) for _, body, _ in visible.get(code, []))
                reachable = {name: bodies for name, bodies in visible.items() if name != code}
            else:
                start, reachable = code, visible
            reached = benchmark_peers.engine_reached(start, reachable, bench_names, engine, typed)
            if not reached:
                continue
            if (file[:-len(".cpp")], peer) in allowed:
                used.add((file[:-len(".cpp")], peer))
                continue
            problems.append(f"bench/{file}:{number}: the peer {peer} reaches the engine's own code in its timed "
                            f"work ({', '.join(sorted(reached)[:6])}): a peer does the same work without the "
                            "engine (the raw library, or a plain loop over the same data), or, where the engine's "
                            f"path is the point of the comparison, it is on bench/{ALLOWED_PEERS} with the reason")
    for program, peer in sorted(set(allowed) - used):
        problems.append(f"bench/{ALLOWED_PEERS}: {program} {peer}: no such peer reaches the engine: remove the line "
                        "(the list only shrinks)")
    return problems


def check(folder):
    """The problems of the benchmarks in `folder`, as messages."""
    sources = {}
    raws = {}
    holders = {}  # file: the names of its functions whose code holds the "--check-goals" option
    for name in sorted(os.listdir(folder)):
        if name.endswith((".cpp", ".h")):
            with open(os.path.join(folder, name), errors="replace") as f:
                raw = f.read()
            raws[name] = raw
            sources[name] = strip(raw)
            with_strings = strip(raw, keep_strings=True)
            holders[name] = {function for function, _, start, end in definitions(sources[name], spans=True)
                             if GOALS_OPTION in with_strings[start:end]}
    problems = []
    functions = {}  # file: [(name, body)] of its function definitions
    for file, text in sources.items():
        for number, line in enumerate(text.split("\n"), 1):
            if STANDARD_OUTPUT.search(line):
                problems.append(f"bench/{file}:{number}: writes to the standard output, where the benchmark's "
                                "report goes: write diagnostics to the standard error")
        functions[file] = definitions(text)
    headers = [item for file, found in functions.items() if file.endswith(".h") for item in found]
    header_holders = {name for file, found in holders.items() if file.endswith(".h") for name in found}
    for file, text in sources.items():
        if not file.endswith(".cpp"):
            continue
        # What this file sees: its own functions and the headers'. Those that check a result: CheckResult,
        # then each that calls one of them outside a timed loop, until nothing more is found.
        visible = functions[file] + headers
        checking = {"CheckResult"}
        while True:
            more = {name for name, body in visible
                    if name not in checking and calls(outside_timed_loops(body), checking)}
            if not more:
                break
            checking |= more
        if file.endswith("Bench.cpp"):
            problems += goals_problems(file, visible, holders[file], header_holders)
        defined = {name for name, _ in functions[file]}
        for match in REGISTRATION.finditer(text):
            name = match.group(1)
            number = text.count("\n", 0, match.start()) + 1
            if name not in defined:
                problems.append(f"bench/{file}:{number}: {name} is registered but not defined in this file")
            elif name not in checking:
                problems.append(f"bench/{file}:{number}: {name} does not check its result outside the timed "
                                "loop (CheckResult from bench/CheckResult.h)")
    return problems + peer_problems(folder, sources, raws)


def main(argv):
    if len(argv) != 1:
        print("usage: check_benchmarks.py <bench folder>", file=sys.stderr)
        return 2
    problems = check(argv[0])
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_benchmarks: {len(problems)} problems")
        return 1
    print("check_benchmarks: every benchmark checks its result and leaves the standard output to the report; "
          "every program's --check-goals decides by the median ratio of interleaved pairs; every goal's peer does its "
          f"work without the engine or is on bench/{ALLOWED_PEERS}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
