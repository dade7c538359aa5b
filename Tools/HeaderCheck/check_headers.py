#!/usr/bin/env python3
"""Compiles every header and source file of the repository on its own, so a file that leans on
what an earlier file of its unity batch happened to include fails here rather than later.

Each header is compiled as a translation unit holding just '#include "<header>"', each source as
itself, with the project's language level and include root, syntax only. Unity builds hide missing
includes; this does not.

A file spends most of its time alone in the headers it includes (the standard library's, the test
framework's, the engine's), so the headers a file reaches before its first line of code are read
first, from a precompiled set shared with other files (precompiled.py; include_prefix.py says why
that hides no missing include).

Given a configured build folder (--build), the sources that build compiles in a translation unit of
their own are left to it (build_units.py says which, and why that hides nothing).

A file that compiled is remembered by a digest of its text and of every repository file it includes,
directly or not (QUARN_CHECK_CACHE, default ~/.cache/quarn-header-check), so later runs compile only
what changed. A machine with an empty cache reads the commits whose whole tree passed from the
repository (checked_record.py) and compiles only the files that changed on their way since one. The
check never writes that record itself: with --record-to it writes a record of a passing clean tree to
that file, which scripts/record-header-check moves into the repository's record.

Usage: check_headers.py [--root REPO] [--jobs N] [--compiler C++-COMPILER] [--build FOLDER]
                        [--record-to FILE] [FOLDER...]
(--jobs defaults to the processors this process may run on, --compiler to clang++-14 when
scripts/install-deps installed it, else g++.)
Exit status 0 when every header compiles alone, 1 otherwise (each failure with its first errors).
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the repository
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checked_record  # noqa: E402
import include_prefix  # noqa: E402
from build_units import compiled_alone  # noqa: E402
from precompiled import PrecompiledSets  # noqa: E402

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)

SKIPPED_FOLDERS = {"build", ".git", "Tests/Fuzz/corpus"}
# Bullet's and FreeType's headers include each other from their own folders, so those folders are
# searched as the build searches them (pkg-config bullet, find_package(Freetype)).
SYSTEM_INCLUDE_FLAGS = ["-isystem", "/usr/include/bullet", "-isystem", "/usr/include/freetype2"]
FLAGS = ["-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wno-unused-parameter", "-DQUARN_OVERRIDE_NEW_DELETE=1",
         "-fsized-deallocation", *SYSTEM_INCLUDE_FLAGS]
# What g++ does by default: the generated call tables fold over more than 256 arguments.
CLANG_FLAGS = ["-fbracket-depth=1024"]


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
        self.root, self.salt, self.texts, self.includes, self.reach = root, salt, {}, {}, {}

    def text(self, path):
        if path not in self.texts:
            try:
                with open(os.path.join(self.root, path), "rb") as f:
                    self.texts[path] = f.read()
            except OSError:
                self.texts[path] = None
        return self.texts[path]

    def of(self, path):
        """The digest of every file a compile of `path` may read: the same set the record trusts, so a
        header found beside its includer counts as well as one named from the root."""
        digest = hashlib.sha256(self.salt.encode())
        for current in sorted(self.reached(path)):
            text = self.text(current)
            if text is not None:
                digest.update(current.encode() + b"\0" + text)
        return digest.hexdigest()

    def included(self, path):
        """The quoted include names of a file (read once: most files are on many files' ways)."""
        if path not in self.includes:
            text = self.text(path)
            self.includes[path] = INCLUDE.findall(text.decode("utf-8", "replace")) if text is not None else []
        return self.includes[path]

    def reached(self, path):
        """Every repository path a compile of `path` may read, existing or not: each quoted include
        from the root and beside its includer (the compiler looks there first), angle includes that
        name a repository file, and the .proto a generated .pb.h is made from."""
        if path in self.reach:
            return self.reach[path]
        seen, pending = set(), [path]
        while pending:
            current = pending.pop()
            if current in seen:
                continue
            seen.add(current)
            text = self.text(current)
            if text is None:
                continue
            folder = os.path.dirname(current)
            for name in self.included(current):
                pending.append(os.path.normpath(name))
                pending.append(os.path.normpath(os.path.join(folder, name)))
                if name.endswith(".pb.h"):
                    seen.add(name[:-len(".pb.h")] + ".proto")
            seen.update(name for name in ANGLE_INCLUDE.findall(text.decode("utf-8", "replace"))
                        if os.path.isfile(os.path.join(self.root, name)))
        self.reach[path] = seen
        return seen


def generate_proto_headers(root, folders, out):
    """Files that include the classes protoc makes from a .proto of ours (test peers) find them here, as
    they find them in the build folder: the check runs before the build makes them."""
    protos = [os.path.relpath(os.path.join(d, f), root) for folder in folders
              for d, subdirs, files in os.walk(os.path.join(root, folder)) for f in files if f.endswith(".proto")]
    if protos:
        subprocess.run(["protoc", "--proto_path", root, "--cpp_out", out, *protos], check=True, cwd=root)


def compile_alone(compiler, flags, root, path, first_include=None, extra_include=None):
    forced = ["-include", first_include] if first_include else []
    extra = ["-I", extra_include] if extra_include else []
    result = subprocess.run([compiler, *flags, *forced, "-I", root, *extra, "-x", "c++", "-", "-o", os.devnull],
                            input=f'#include "{path}"\n', capture_output=True, text=True, cwd=root)
    return path, result.returncode, result.stderr


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    # clang reads a precompiled set lazily, at almost no cost for what a file does not use; g++
    # loads all of it (about a second for the test framework's set).
    parser.add_argument("--compiler", default=next((c for c in ("clang++-14", "clang++") if shutil.which(c)), "g++"))
    parser.add_argument("--build", help="a configured build folder (its compile_commands.json)")
    parser.add_argument("--record-to", help="where to write the record of a passing clean tree (with --build, "
                        "one that holds once the build compiled the sources left to it)")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    folders = args.folders or [f for f in sorted(os.listdir(root))
                               if os.path.isdir(os.path.join(root, f)) and f not in SKIPPED_FOLDERS
                               and not f.startswith(".") and not f.startswith("build")]
    headers = headers_under(root, folders)
    version = subprocess.run([args.compiler, "--version"], capture_output=True, text=True).stdout
    flags = FLAGS + (CLANG_FLAGS if "clang" in version else [])
    digests = Digests(root, version + " ".join(flags))
    cache = os.environ.get("QUARN_CHECK_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"), "quarn-header-check")
    os.makedirs(cache, exist_ok=True)
    by_build = compiled_alone(args.build, root) & set(headers) if args.build else set()
    keys = {path: digests.of(path) for path in headers if path not in by_build}
    todo = [path for path in keys if not os.path.exists(os.path.join(cache, keys[path]))]
    # The files a recorded commit proves; with --build the record also vouches for what the build
    # compiled alone there, so records made with and without it are told apart.
    record_salt = hashlib.sha256((version + " ".join(flags) + (" --build" if args.build else "")).encode()).hexdigest()[:16]
    proven = checked_record.trusted(root, record_salt, todo, digests.reached)
    todo = [path for path in todo if path not in proven]
    checked = set(headers)
    precompiled = PrecompiledSets(args.compiler, flags, os.path.join(
        cache, "precompiled-" + hashlib.sha256((version + " ".join(flags)).encode()).hexdigest()[:16]), args.jobs, root)
    first_includes = precompiled.plan({path: include_prefix.walk(root, path, checked) for path in todo})
    failures = []
    generated = tempfile.mkdtemp(prefix="quarn-header-check-")
    generate_proto_headers(root, folders, generated)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for header, status, errors in pool.map(
                lambda h: compile_alone(args.compiler, flags, root, h, first_includes[h], generated), todo):
            if status != 0:
                failures.append((header, errors))
            else:
                open(os.path.join(cache, keys[header]), "w").close()
    shutil.rmtree(generated, ignore_errors=True)
    for header, errors in failures:
        lines = [line for line in errors.splitlines() if "error" in line][:3] or errors.splitlines()[:3]
        print(f"{header}: does not compile on its own")
        for line in lines:
            print(f"    {line}")
    if failures:
        print(f"header check: {len(failures)} of {len(headers)} files fail on their own")
        return 1
    for path in proven:  # proven again here: the next run on this machine needs no record
        open(os.path.join(cache, keys[path]), "w").close()
    recorded, unrecorded = None, None
    if args.record_to and not args.folders:
        recorded, unrecorded = checked_record.write(root, record_salt, args.record_to)
    print(f"header check: all {len(headers)} headers and sources compile on their own "
          f"({len(todo)} compiled, {len(keys) - len(todo) - len(proven)} unchanged, "
          f"{len(proven)} unchanged since a checked commit, {len(by_build)} compiled alone by the build)"
          + (f"; recorded {recorded[:12]} in {args.record_to}" if recorded else "")
          + (f"; wrote no record of this pass: {unrecorded}" if unrecorded else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
