#!/usr/bin/env python3
"""Compiles every header and source file of the repository on its own, so a file that leans on
what an earlier file of its unity batch happened to include fails here rather than later.

Each header is compiled as a translation unit holding just '#include "<header>"', each source as
itself, with the project's language level and include root, syntax only. Unity builds hide missing
includes; this does not.

A test source spends most of its time alone in the test framework's headers, so a source that
includes <gtest/gtest.h> or <gmock/gmock.h> itself (and defines no macro before it) is compiled with
that framework header precompiled once and included first. What compiles is the same: the source
includes the header anyway, and every repository header is checked alone without it.

A file that compiled is remembered by a digest of its text and of every repository file it includes,
directly or not (QUARN_CHECK_CACHE, default ~/.cache/quarn-header-check), so later runs compile only
what changed.

Usage: check_headers.py [--root REPO] [--jobs N] [--compiler g++] [FOLDER...]
(--jobs defaults to the processors this process may run on.)
Exit status 0 when every header compiles alone, 1 otherwise (each failure with its first errors).
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
# The test framework's headers a source may have precompiled, widest first: gmock includes gtest.
TESTING_HEADERS = ("gmock/gmock.h", "gtest/gtest.h")
TESTING_INCLUDE = re.compile(r'^\s*#\s*include\s*<(gmock/gmock\.h|gtest/gtest\.h)>', re.MULTILINE)
MACRO_CHANGE = re.compile(r'^\s*#\s*(define|undef)\b', re.MULTILINE)

SKIPPED_FOLDERS = {"build", ".git", "Tests/Fuzz/corpus"}
FLAGS = ["-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wno-unused-parameter", "-DQUARN_OVERRIDE_NEW_DELETE=1"]


def headers_under(root, folders):
    found = []
    for folder in folders:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            relative = os.path.relpath(directory, root)
            subfolders[:] = [s for s in subfolders
                             if os.path.normpath(os.path.join(relative, s)) not in SKIPPED_FOLDERS
                             and not s.startswith("build")]
            for name in files:
                if name.endswith((".h", ".cpp")):
                    found.append(os.path.normpath(os.path.join(relative, name)))
    return sorted(found)


class Digests:
    """Digest of a file's text together with the texts of the repository files it includes."""

    def __init__(self, root, salt):
        self.root, self.salt, self.texts = root, salt, {}

    def text(self, path):
        if path not in self.texts:
            try:
                with open(os.path.join(self.root, path), "rb") as f:
                    self.texts[path] = f.read()
            except OSError:
                self.texts[path] = None
        return self.texts[path]

    def of(self, path):
        digest, seen, pending = hashlib.sha256(self.salt.encode()), set(), [path]
        while pending:
            current = pending.pop()
            if current in seen:
                continue
            seen.add(current)
            text = self.text(current)
            if text is None:
                continue
            digest.update(current.encode() + b"\0" + text)
            pending.extend(INCLUDE.findall(text.decode("utf-8", "replace")))
        return digest.hexdigest()


def testing_header(text):
    """The widest test framework header a source includes itself, or None when it includes none or
    changes a macro before including it (then the precompiled form could differ)."""
    found = TESTING_INCLUDE.findall(text)
    if not found:
        return None
    first = TESTING_INCLUDE.search(text)
    if MACRO_CHANGE.search(text, 0, first.start()):
        return None
    return next(h for h in TESTING_HEADERS if h in found)


class PrecompiledTesting:
    """The test framework headers precompiled with the check's flags, in a folder of the cache named
    by the compiler and the flags. A header that does not precompile is simply included as text."""

    def __init__(self, compiler, cache, salt):
        self.compiler = compiler
        self.folder = os.path.join(cache, "precompiled-" + hashlib.sha256(salt.encode()).hexdigest()[:16])
        self.ready = {}

    def include_for(self, header):
        if header not in self.ready:
            os.makedirs(self.folder, exist_ok=True)
            stub = os.path.join(self.folder, header.replace("/", "-"))
            if not os.path.exists(stub + ".gch"):
                with open(stub, "w") as f:
                    f.write(f"#include <{header}>\n")
                flags = [flag for flag in FLAGS if flag != "-fsyntax-only"]
                partial = f"{stub}.gch.{os.getpid()}"  # checks sharing the cache may precompile at once
                result = subprocess.run([self.compiler, *flags, "-x", "c++-header", stub, "-o", partial], capture_output=True)
                if result.returncode == 0:
                    os.replace(partial, stub + ".gch")
            self.ready[header] = stub if os.path.exists(stub + ".gch") else None
        return self.ready[header]


def compile_alone(compiler, root, path, first_include=None):
    forced = ["-include", first_include] if first_include else []
    result = subprocess.run([compiler, *FLAGS, *forced, "-I", root, "-x", "c++", "-", "-o", os.devnull],
                            input=f'#include "{path}"\n', capture_output=True, text=True, cwd=root)
    return path, result.returncode, result.stderr


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--compiler", default="g++")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    folders = args.folders or [f for f in sorted(os.listdir(root))
                               if os.path.isdir(os.path.join(root, f)) and f not in SKIPPED_FOLDERS
                               and not f.startswith(".") and not f.startswith("build")]
    headers = headers_under(root, folders)
    version = subprocess.run([args.compiler, "--version"], capture_output=True, text=True).stdout
    digests = Digests(root, version + " ".join(FLAGS))
    cache = os.environ.get("QUARN_CHECK_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"), "quarn-header-check")
    os.makedirs(cache, exist_ok=True)
    keys = {path: digests.of(path) for path in headers}
    todo = [path for path in headers if not os.path.exists(os.path.join(cache, keys[path]))]
    precompiled = PrecompiledTesting(args.compiler, cache, version + " ".join(FLAGS))
    first_includes = {}
    for path in todo:
        framework = testing_header(digests.text(path).decode("utf-8", "replace")) if path.endswith(".cpp") else None
        first_includes[path] = precompiled.include_for(framework) if framework else None
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for header, status, errors in pool.map(
                lambda h: compile_alone(args.compiler, root, h, first_includes[h]), todo):
            if status != 0:
                failures.append((header, errors))
            else:
                open(os.path.join(cache, keys[header]), "w").close()
    for header, errors in failures:
        lines = [line for line in errors.splitlines() if "error" in line][:3] or errors.splitlines()[:3]
        print(f"{header}: does not compile on its own")
        for line in lines:
            print(f"    {line}")
    if failures:
        print(f"header check: {len(failures)} of {len(headers)} files fail on their own")
        return 1
    print(f"header check: all {len(headers)} headers and sources compile on their own "
          f"({len(todo)} compiled, {len(headers) - len(todo)} unchanged)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
