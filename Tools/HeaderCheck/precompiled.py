"""Precompiled sets of headers for the header check, chosen for the files it compiles.

A file may read a set of headers first, precompiled, when every one of them is in its include
prefix (include_prefix.walk) and none of the files those headers read uses a macro that a file of
the prefix outside them defines or tests. Most files share large sets (the standard library's
common headers, the test framework, the engine's base headers), so a few precompiled sets serve
most of them: chosen greedily by what they save (text not parsed again) against what they cost
(one precompile each; sets already in the cache cost nothing). A file no set fits compiles as
plain text. A set holding repository headers is named by their texts too, so an edit to one makes
a new set rather than reading a stale one.
"""
import concurrent.futures
import hashlib
import os
import subprocess
import time

from include_prefix import IDENTIFIER, includes_of

# A file reading a precompiled set saves about this share of parsing its headers (loading the
# precompiled form costs the rest); precompiling costs about this many parses.
USE_SAVING, BUILD_COST = 0.7, 2.0
MOST_NEW_SETS = 32
CANDIDATE_PAIRS_FROM = 30  # intersections of the most valuable file sets are candidates too
UNUSED_DAYS = 7


class PrecompiledSets:
    def __init__(self, compiler, flags, folder, jobs, root):
        self.compiler, self.folder, self.jobs, self.root = compiler, folder, jobs, root
        self.flags = [flag for flag in flags if flag != "-fsyntax-only"] + ["-I", root]
        self.building = []
        if "clang" in subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout:
            # Templates the headers use are instantiated once in the set, not again by every file
            # reading it; the set records no time stamps, so a fresh clone's files still match it.
            self.building = ["-fpch-instantiate-templates", "-Xclang", "-fno-pch-timestamp"]
        self.sizes, self.words, self.closures, self.own = {}, {}, {}, {}

    def _run(self, args, text):
        return subprocess.run([self.compiler, *self.flags, *args], input=text, capture_output=True, text=True)

    def _reads(self, header):
        """The files `#include <header>` reads, or None when it does not compile."""
        result = self._run(["-M", "-x", "c++", "-", "-o", "-"], f"#include <{header}>\n")
        if result.returncode:
            return None
        return [word for word in result.stdout.replace("\\\n", " ").split()[1:] if word != "-"]

    def _words(self, path, names):
        if path not in self.words:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            self.sizes[path] = len(text)
            self.words[path] = set(IDENTIFIER.findall(text))
        return self.words[path] & names

    def _closure(self, header):
        """The repository files and the system headers `#include "<header>"` reaches, from the
        include lines of the repository files (the walk read them whole, so every include counts)."""
        if header not in self.closures:
            files, system, pending = set(), set(), [header]
            while pending:
                current = pending.pop()
                if current not in files:
                    files.add(current)
                    for name, is_system in includes_of(self.root, current):
                        (system.add if is_system else pending.append)(name)
            self.closures[header] = (files, system)
        return self.closures[header]

    def plan(self, prefixes):
        """Maps each path of `prefixes` (path -> include_prefix.Prefix) to the stub header to read
        first (its precompiled form beside it), or None."""
        headers = {h for prefix in prefixes.values() for h in prefix.headers}
        repository = {h for prefix in prefixes.values() for h in prefix.repository}
        if not headers:
            return {path: None for path in prefixes}
        predefined = set(self._run(["-dM", "-E", "-x", "c++", "-"], "").stdout.split())
        names = set()
        for prefix in prefixes.values():
            names |= set(prefix.defined) | (set(prefix.tested) - predefined)
        system = sorted(headers - repository | {s for h in repository for s in self._closure(h)[1]})
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.jobs) as pool:
            reads = dict(zip(system, pool.map(self._reads, system)))
        reads = {h: files for h, files in reads.items() if files is not None}
        own = {h: set() for h in reads}  # the repository files each header reads
        for h in repository:
            files, includes = self._closure(h)
            if all(s in reads for s in includes):
                own[h] = files
                reads[h] = sorted({os.path.join(self.root, f) for f in files}.union(*(reads[s] for s in includes)))
        uses = {h: set().union(*(self._words(path, names) for path in files)) for h, files in reads.items()}
        usable = {}
        for path, prefix in prefixes.items():
            def seen_alike(h):
                return all(prefix.defined.get(name, set()) | (set() if name in predefined else prefix.tested.get(name, set()))
                           <= own[h] for name in uses[h])
            usable[path] = frozenset(h for h in prefix.headers if h in reads and seen_alike(h))
        self.own = own  # what names a set's stub
        chosen = self._choose(list(usable.values()), reads)
        built = self._build(chosen)
        plan = {}
        for path, fits in usable.items():
            best = max((s for s in built if s <= fits), key=lambda s: self._cost(s, reads), default=None)
            plan[path] = built[best] if best else None
        return plan

    def _cost(self, headers, reads):
        return sum(self.sizes[path] for path in set().union(*(reads[h] for h in headers)))

    def _stub(self, headers):
        """The stub's text and path of a set: named by the list and the texts of its repository files."""
        text = "".join(f"#include <{h}>\n" for h in sorted(headers))
        digest = hashlib.sha256(text.encode())
        own = sorted(set().union(*(self.own.get(h, set()) for h in headers)))
        if own:  # the set names the files it read by their paths
            digest.update(self.root.encode() + b"\0")
        for path in own:
            with open(os.path.join(self.root, path), "rb") as f:
                digest.update(path.encode() + b"\0" + f.read())
        return text, os.path.join(self.folder, digest.hexdigest()[:16] + ".h")

    def _existing(self, reads):
        """The sets already precompiled in the folder (each stub lists its headers) from the same texts."""
        found = []
        for name in os.listdir(self.folder) if os.path.isdir(self.folder) else []:
            stub = os.path.join(self.folder, name)
            if name.endswith(".h") and os.path.exists(stub + ".gch"):
                with open(stub) as f:
                    headers = frozenset(line[len("#include <"):-2] for line in f if line.startswith("#include <"))
                if headers and all(h in reads for h in headers) and self._stub(headers)[1] == stub:
                    found.append(headers)
        return found

    def _choose(self, file_sets, reads):
        groups = {}
        for fits in file_sets:
            if fits:
                groups[fits] = groups.get(fits, 0) + 1
        cost = {}

        def cost_of(s):
            if s not in cost:
                cost[s] = self._cost(s, reads)
            return cost[s]

        existing = set(self._existing(reads))
        valuable = sorted(groups, key=lambda s: -groups[s] * cost_of(s))[:CANDIDATE_PAIRS_FROM]
        candidates = set(groups) | existing | {a & b for a in valuable for b in valuable if a & b}
        # For each header, what every file reaching it shares: the test framework with what all tests
        # include, a test support header with what its tests include.
        holders = {}
        for fits in groups:
            for h in fits:
                holders.setdefault(h, []).append(fits)
        candidates |= {frozenset.intersection(*sets) for sets in holders.values()}
        users = {s: [g for g in groups if s <= g] for s in candidates}
        saved = dict.fromkeys(groups, 0)
        chosen = []

        def value(s):
            gain = sum(groups[g] * max(0, cost_of(s) - saved[g]) for g in users[s]) * USE_SAVING
            return gain - (0 if s in existing else BUILD_COST * cost_of(s))

        while candidates and sum(s not in existing for s in chosen) < MOST_NEW_SETS:
            best = max(candidates, key=value)
            if value(best) <= 0:
                break
            chosen.append(best)
            candidates.discard(best)
            for g in users[best]:
                saved[g] = max(saved[g], cost_of(best))
        return chosen

    def _build(self, sets):
        """Precompiles each set (or finds it precompiled); returns set -> stub path for those that
        precompiled. Old sets no run used for a while are removed."""
        os.makedirs(self.folder, exist_ok=True)

        def build(headers):
            text, stub = self._stub(headers)
            if not os.path.exists(stub + ".gch"):
                with open(stub, "w") as f:
                    f.write(text)
                partial = f"{stub}.gch.{os.getpid()}"  # checks sharing the cache may precompile at once
                if self._run([*self.building, "-x", "c++-header", stub, "-o", partial], "").returncode:
                    return None
                os.replace(partial, stub + ".gch")
            os.utime(stub + ".gch")
            return stub

        with concurrent.futures.ThreadPoolExecutor(max_workers=self.jobs) as pool:
            built = {s: stub for s, stub in zip(sets, pool.map(build, sets)) if stub}
        for name in os.listdir(self.folder):
            path = os.path.join(self.folder, name)
            if name.endswith(".gch") and time.time() - os.path.getmtime(path) > UNUSED_DAYS * 86400:
                os.remove(path)
        return built
