#!/usr/bin/env python3
"""Fails when a test reads a file of the system's folders (a font, a certificate, data under /usr or
/etc) that no package scripts/install-deps installs holds: on a machine that had the package for
another reason every run passes, and on a fresh one the test fails.

The files are the absolute paths under /usr and /etc quoted in the tree's test sources and fixtures
(every text file tracked under a Tests/ folder), and the file names quoted there (a name with an
extension, no slash) that exist in a folder quoted so: a test that joins a folder constant with a
name. Each must exist and belong (dpkg -S) to a package that scripts/install-deps lists, to one of
their dependencies (Depends and Pre-Depends, the first of alternatives, as installed here), or to a
package every Debian system has (priority required, or essential). A path quoted on a line whose
comment says "not read" is a path the test only handles (a path rule's case), never opened. The
install script lists each package once.

Usage: check_system_files.py [--root <tree>] [--install-deps <script>]
"""
import argparse
import os
import re
import subprocess
import sys

SYSTEM_PATH = re.compile(r"(?<![\w.~$/-])/(?:usr|etc)(?:/[\w.+@-]+)*/?")
QUOTED = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)*)\'')
FILE_NAME = re.compile(r"^[\w][\w+-]*(?:\.[\w+-]+)*\.[A-Za-z]\w*$")
NOT_READ = "not read"
# The package list in scripts/install-deps: `packages=( ... )`.
PACKAGES = re.compile(r"^packages=\((.*?)^\)", re.M | re.S)


def test_files(root):
    """Repository paths of the tracked text files under a Tests/ folder (every file when not in git)."""
    listed = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True)
    if listed.returncode == 0:
        paths = listed.stdout.splitlines()
    else:
        paths = [os.path.relpath(os.path.join(folder, name), root)
                 for folder, folders, names in os.walk(root)
                 for name in names if not os.path.relpath(folder, root).startswith(("build", ".git"))]
    return sorted(path for path in paths if "Tests/" in path.replace(os.sep, "/"))


def quoted_in(text):
    """(line number, quoted text) of every quoted string of lines that do not say "not read"."""
    for number, line in enumerate(text.splitlines(), 1):
        if NOT_READ in line:
            continue
        for match in QUOTED.finditer(line):
            yield number, match.group(1) if match.group(1) is not None else match.group(2)


def reads(root):
    """{system path: [(repository file, line)]} of the files the tests name."""
    paths, names, folders = {}, {}, set()
    for path in test_files(root):
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError):
            continue  # a binary fixture (a corpus seed) names no path
        for number, quoted in quoted_in(text):
            if FILE_NAME.match(quoted):
                names.setdefault(quoted, []).append((path, number))
            for match in SYSTEM_PATH.finditer(quoted):
                found = match.group(0)
                if found.endswith("/") or os.path.isdir(found):
                    folders.add(found.rstrip("/"))
                else:
                    paths.setdefault(found, []).append((path, number))
    for folder in sorted(folders):
        for name, places in names.items():
            if os.path.isfile(os.path.join(folder, name)):
                paths.setdefault(os.path.join(folder, name), []).extend(places)
    return paths


def listed_packages(script):
    with open(script) as f:
        match = PACKAGES.search(f.read())
    if match is None:
        raise ValueError(f"{script} has no packages=( ... ) list")
    return re.sub(r"#[^\n]*", " ", match.group(1)).split()


def installed():
    """{package: (first alternatives it depends on, virtual names it provides, on every system)}."""
    fields = "${Package}\t${db:Status-Abbrev}\t${Pre-Depends}, ${Depends}\t${Provides}\t${Priority}\t${Essential}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f", fields], capture_output=True, text=True, check=True).stdout
    packages = {}
    for line in out.splitlines():
        name, status, depends, provides, priority, essential = (line.split("\t") + [""] * 6)[:6]
        if not status.startswith("ii"):
            continue
        first = [re.split(r"[\s(:]", group.split("|")[0].strip())[0] for group in depends.split(",")]
        virtual = [re.split(r"[\s(]", item.strip())[0] for item in provides.split(",")]
        packages[name] = ([d for d in first if d], [v for v in virtual if v], priority == "required" or essential == "yes")
    return packages


def installable(listed, packages):
    """The installed packages a machine has after scripts/install-deps: the listed ones, what they
    depend on, and what every Debian system has."""
    providers = {}
    for name, (_, virtual, _) in packages.items():
        for item in virtual:
            providers.setdefault(item, []).append(name)
    found = {name for name, (_, _, base) in packages.items() if base}
    todo = [name for name in listed]
    while todo:
        name = todo.pop()
        for real in [name] if name in packages else providers.get(name, []):
            if real not in found:
                found.add(real)
                todo.extend(packages[real][0])
    return found


def owners(paths):
    """{path: [packages holding it]} for the paths dpkg knows (also through /usr-merged links)."""
    def forms(path):
        yield path
        real = os.path.realpath(path)
        yield real
        for form in (path, real):
            if form.startswith("/usr/") and form.split("/")[2] in ("bin", "sbin", "lib", "lib64"):
                yield form[len("/usr"):]
    asked = sorted({form for path in paths for form in forms(path)})
    found = {}
    if asked:
        out = subprocess.run(["dpkg", "-S", *asked], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("diversion ") or ": " not in line:
                continue
            holders, path = line.split(": ", 1)
            found.setdefault(path, []).extend(holder.strip().split(":")[0] for holder in holders.split(","))
    return {path: sorted({owner for form in forms(path) for owner in found.get(form, [])}) for path in paths}


def problems(root, script):
    files = reads(root)
    listed = listed_packages(script)
    available = installable(listed, installed())
    held = owners([path for path in files if os.path.isfile(path)])
    found = [f"{os.path.relpath(script, root)}: lists {name} {listed.count(name)} times"
             for name in sorted(set(listed)) if listed.count(name) > 1]
    for path in sorted(files):
        file, line = files[path][0]
        where = f"{file}:{line}"
        if not os.path.isfile(path):
            found.append(f"{where}: reads {path}, which no installed package holds: add its package to "
                         f"scripts/install-deps or build the file in the test")
        elif not held[path]:
            found.append(f"{where}: reads {path}, which belongs to no package")
        elif not set(held[path]) & available:
            found.append(f"{where}: reads {path}, which comes with {', '.join(held[path])}, a package "
                         f"scripts/install-deps does not install")
    return found, len(files)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.join(here, "..", ".."))
    parser.add_argument("--install-deps", help="the install script (default: <root>/scripts/install-deps)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    try:
        found, count = problems(root, args.install_deps or os.path.join(root, "scripts", "install-deps"))
    except ValueError as error:
        print(f"system files check: {error}")
        return 1
    for line in found:
        print(line)
    if found:
        print(f"system files check: {len(found)} {'problem' if len(found) == 1 else 'problems'} with the {count} "
              f"system files the tests read and scripts/install-deps' packages")
        return 1
    print(f"system files check: the {count} system files the tests read come with scripts/install-deps' packages")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
