#!/usr/bin/env python3
"""Lists the tests that lean on time or threads, for scripts/stress-tests: one line a ctest entry of a
test executable, as shell words: its folder (ctest's working directory), the executable, a GoogleTest
filter naming every test suite of its files that start threads, sleep, wait or read a clock, ctest's
time limit for the entry in seconds (0: none), then the environment ctest gives it (NAME=value
words). A sharded executable is one line a shard, with the shard's variables: a copy runs the tests
ctest runs together, held to the same limit.

A test file counts when its text shows one of those (MARKERS), or when it includes a header of a
Tests/ folder that does, or the header of such a Tests/ source without tests of its own (a support
file: the scene loads' or the player processes' helpers). The executables and their sources come from
the configured build's compile commands (unity batches name their sources in their text). Executables
named ...ThreadTests are left out: they hold copies of other executables' test files.

With --targets it prints only the names of those executables' targets, one a line, from the compile
commands alone: what to build before the executables can be listed as ctest runs them (ctest names
the command of a built executable only).

Usage: list_timed_tests.py <build folder> [--root <tree>] [--ctest-json <file>] [--targets]
"""
import json
import os
import re
import shlex
import subprocess
import sys

MARKERS = re.compile(
    r"std::thread|std::jthread|std::async|pthread_create|condition_variable|this_thread|ManagedThread"
    r"|sleep_for|sleep_until|usleep|nanosleep|Thread::Sleep|steady_clock|system_clock|high_resolution_clock"
    r"|clock_gettime|gettimeofday|\btime\(nullptr\)|Stopwatch|WaitOne|WaitUntil|TimeSinceStartup"
    r"|JobQueue|ScheduleJob|JobFence|BackgroundJob|AsyncRead")
TEST_MACRO = re.compile(r"^\s*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
OBJECT = re.compile(r"(?:^|\s)-o\s+(\S+)")
TARGET = re.compile(r"^(?:(.*)/)?CMakeFiles/([^/]+)\.dir/")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def executables(build):
    """{executable path from the build folder: [its source files]} for every ...Tests target."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    found = {}
    for entry in commands:
        match = OBJECT.search(entry.get("command", ""))
        target = TARGET.match(match.group(1)) if match else None
        if target is None or not target.group(2).endswith("Tests") or target.group(2).endswith("ThreadTests"):
            continue
        source = entry["file"]
        if not os.path.isabs(source):
            source = os.path.join(entry.get("directory", build), source)
        sources = INCLUDE.findall(read(source)) if "/Unity/" in source else [source]
        executable = os.path.join(target.group(1) or "", target.group(2))
        found.setdefault(executable, []).extend(sources)
    return found


def code(text):
    """The text without comments and include lines (a header's name is no use of what it declares)."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    return re.sub(r"^\s*#\s*include[^\n]*", " ", text, flags=re.M)


def suites(text):
    return sorted(set(match.group(2) for match in TEST_MACRO.finditer(text)))


def timed_suites(sources, root):
    """The suites of `sources` whose files lean on time or threads."""
    marked_headers = set()  # repository paths of Tests/ headers that lean on them
    for source in sources:
        text = read(source)
        if MARKERS.search(code(text)) and not suites(text):
            marked_headers.add(os.path.relpath(os.path.splitext(source)[0] + ".h", root))

    def leans(path, seen):
        text = read(path)
        if MARKERS.search(code(text)):
            return True
        for include in INCLUDE.findall(text):
            if "/Tests/" not in include or include in seen:
                continue
            seen.add(include)
            if include in marked_headers or leans(os.path.join(root, include), seen):
                return True
        return False

    found = set()
    for source in sources:
        names = suites(read(source))
        if names and leans(source, set()):
            found.update(names)
    return sorted(found)


def gtest_filter(names):
    # Plain suites, value-parameterised ones (Prefix/Suite.Name/0) and typed ones (Suite/0.Name).
    return ":".join(f"{name}.*:*/{name}.*:{name}/*" for name in names)


def ctest_runs(build, json_file):
    """{executable name: [(its path, working directory, time limit, [NAME=value...]) a ctest entry]} of
    ctest's tests. By name, as targets are named once in a build: a target may put its executable
    outside its objects' folder."""
    if json_file is None:
        text = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                              check=True).stdout
    else:
        text = read(json_file)
    runs = {}
    for test in json.loads(text).get("tests", []):
        command = test.get("command") or []
        # An entry run through scripts/lib/test-entry.sh names its executable after the script.
        if len(command) >= 3 and os.path.basename(command[1]) == "test-entry.sh":
            command = command[2:]
        if not command:
            continue
        properties = {item["name"]: item["value"] for item in test.get("properties", [])}
        runs.setdefault(os.path.basename(command[0]), []).append(
            (command[0], properties.get("WORKING_DIRECTORY", os.path.abspath(build)),
             str(int(properties.get("TIMEOUT", 0))), list(properties.get("ENVIRONMENT", []))))
    return runs


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    json_file = None
    arguments = [argument for argument in argv if argument != "--targets"]
    targets_only = len(arguments) != len(argv)
    while len(arguments) >= 3 and arguments[-2] in ("--root", "--ctest-json"):
        if arguments[-2] == "--root":
            root = arguments[-1]
        else:
            json_file = arguments[-1]
        del arguments[-2:]
    if len(arguments) != 1:
        print("usage: list_timed_tests.py <build folder> [--root <tree>] [--ctest-json <file>] [--targets]",
              file=sys.stderr)
        return 2
    build = arguments[0]
    runs = {} if targets_only else ctest_runs(build, json_file)
    for executable, sources in sorted(executables(build).items()):
        names = timed_suites(sorted(set(sources)), root)
        if names and targets_only:
            print(os.path.basename(executable))
        elif names:
            for path, folder, limit, environment in runs.get(os.path.basename(executable), []):
                words = [folder, path, gtest_filter(names), limit] + environment
                print(" ".join(shlex.quote(word) for word in words))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
