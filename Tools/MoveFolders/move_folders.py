#!/usr/bin/env python3
"""Moves files and rewrites paths and library names by the tables of docs/moved-folders.md.

The table "| old path | new path |" lists the moves in the order they were made. An old path is a
folder (ending in "/": everything below it), a file, or a group of files ("{A,B}" lists names, "*"
matches within one file name); a new path ending in "/" is a folder, where a folder keeps what lies
below it and a file or group keeps its file names. A path passes through every row in turn, so a
file moved twice reaches its last place, and no row moves a path that the table already put in
place: running the tool again changes nothing. The table "| old library | new library |" lists the
libraries renamed with the folder moves of the move tables before it; a move table after it (a later
round of moves, no library renamed) moves paths only, so a tree that holds files only such rows move
has the renames already and keeps its names.

  --apply                    the one command: in a merge under way of a tree with the moves and one
                             without (either side HEAD), resolves the unmerged files (the side
                             without the moves and the base moved and rewritten, then merged with
                             the other side's file in its new place), then places the files and
                             rewrites the tree, with the names of the lines that the side without
                             the moves brought; after such a merge commit, the same by --since its
                             parent with the moves; on any other tree, places and rewrites, every
                             line's names when the tree held files to place. Run again, it changes
                             nothing.
  --place-files              every file of the tree (tracked, or new and not ignored) that a row
                             moves goes to its new path: `git mv` for a tracked file; a folder left
                             empty is removed. A branch's new files in an old folder arrive there.
  --rewrite-includes PATH... in the files at or below the paths (every file of the tree for "."):
                             - C and C++ files: the path of every `#include "..."`, each block of
                               includes holding a rewritten one sorted by path, and paths in
                               comments; string literals are left as they are (log entries name the
                               source files their messages were written for), and those naming a
                               moved file or folder are reported;
                             - every other text file (CMake, scripts, Python, TOML, Markdown,
                               tables): each path written from the tree's root ("Runtime/...",
                               "${PROJECT_SOURCE_DIR}/Runtime/...") that a row moves and whose new
                               place exists (a file, a folder, or the folder of a pattern); a path
                               that names nothing there is reported, not rewritten;
                             - library names (with their "Tests"/"ThreadTests" targets and "lib"
                               files), in the same text files and comments, on the lines in scope.
                             The tables and this tool's folder are never rewritten, nor a line
                             holding "moved-folders: as written" (a path or name kept on purpose).

Library names in scope. A name that is only an old name (no row renames anything to it) marks its
line as written before the moves: every name on such a line is renamed at once (two libraries may
swap names, as QuarnLoggingBase -> QuarnLogging and QuarnLogging -> QuarnLogSink do). A line holding
only names that are old and new at once is left alone, unless
  --since REV                a line that git blame traces to a commit after REV is renamed too (run
                             after merging a branch written before the moves, REV the merge's first
                             parent: ORIG_HEAD); lines not committed follow the rule above, so a
                             second run leaves the first run's lines alone;
  --all-lines                every line is renamed: a tree the moves have not reached (a branch
                             rewritten before its merge).
  --only NAME...             only the rows of these old paths and the renames of these old names.
  --table FILE               the tables (default: docs/moved-folders.md under --root).
  --root DIR                 the tree (default: the current folder).
  --check                    checks the tables: every row parses, and the table leaves the new
                             path of each row where it is.
  --sort-includes PATH...    sorts every block of quoted includes of the hand-written C and C++
                             files at or below the paths (a tree whose moves came before the
                             rewrite sorted them).

Exit status 0 when done, 1 when a move is refused (its new path is taken) or a table row is wrong.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

TABLE = "docs/moved-folders.md"
GENERATED_MARK = "// Generated by "
# Never rewritten: the tables and this tool, which name the old paths and libraries on purpose.
KEPT = ("Tools/MoveFolders/",)
ROW = re.compile(r'^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|\s*$')
MOVE_HEADER = re.compile(r'^\|\s*old path\s*\|\s*new path\s*\|\s*$')
RENAME_HEADER = re.compile(r'^\|\s*old library\s*\|\s*new library\s*\|\s*$')
C_LIKE = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inl", ".mm", ".m")
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")')
# Characters of a path as the tree's texts write it, and a "{A,B}" group inside one.
PATH_CHARS = r'(?:[A-Za-z0-9_.\-*/]|\{[^{}\s]*\})'
GLOB = re.compile(r'[*{]')
NAME_TAIL = r'(?:Tests|ThreadTests)?'
# A name followed by "<" is a pattern of names (QuarnScriptAPI<Part>), not a library.
NOT_NAME = r'(?![A-Za-z0-9<])'
# A line holding this text is left as it is: it names an old path or library on purpose, or a path a
# row has moved but a newer library takes again (the UI package's ScriptAPI folder).
KEEP_MARK = "moved-folders: as written"


def pattern_regex(pattern):
    """The regular expression of a file group: "{A,B}" lists names, "*" matches within one file name."""
    out, i = "", 0
    while i < len(pattern):
        ch = pattern[i]
        if ch == "{":
            end = pattern.index("}", i)
            out += "(?:" + "|".join(re.escape(part) for part in pattern[i + 1:end].split(",")) + ")"
            i = end + 1
            continue
        out += "[^/]*" if ch == "*" else re.escape(ch)
        i += 1
    return re.compile(out + r"\Z")


class Move:
    def __init__(self, old, new, renames=True):
        self.old, self.new = old, new
        self.renames = renames  # made with the library renames (a move table that a rename table follows)
        self.folder = old.endswith("/")
        if self.folder and not new.endswith("/"):
            raise ValueError(f"the folder {old} moves to {new}, which is no folder (end it in /)")
        self.regex = None if self.folder else pattern_regex(old)

    def apply(self, path):
        if self.folder:
            if path == self.old[:-1]:
                return self.new[:-1]
            if path.startswith(self.old):
                return self.new + path[len(self.old):]
            return path
        if self.regex.match(path):
            return self.new + path.rsplit("/", 1)[-1] if self.new.endswith("/") else self.new
        return path

    def apply_to_folder(self, path):
        """A folder path (the fixed part of a pattern): only folder rows move it."""
        return self.apply(path) if self.folder else path


class Tables:
    def __init__(self, moves, renames):
        self.moves = moves  # [Move], in the table's order
        self.renames = renames  # {old library: new library}
        news = set(renames.values())
        self.old_only = {old for old in renames if old not in news}
        names = sorted(renames, key=len, reverse=True)
        self.name_regex = re.compile(r'(?<![A-Za-z0-9_])(lib)?(' + "|".join(map(re.escape, names)) + ')(' + NAME_TAIL +
                                     ')' + NOT_NAME) if names else None
        roots = sorted({move.old.split("/", 1)[0] for move in moves})
        self.path_regex = re.compile(r'(?:' + "|".join(map(re.escape, roots)) + r')/' + PATH_CHARS + '*') if roots else None

    def map_path(self, path):
        for move in self.moves:
            path = move.apply(path)
        return path

    def renamed_path(self, path):
        """The path after the moves made with the library renames (later tables left out)."""
        for move in self.moves:
            if move.renames:
                path = move.apply(path)
        return path

    def map_folder(self, path):
        for move in self.moves:
            path = move.apply_to_folder(path)
        return path

    def rename_line(self, line):
        return self.name_regex.sub(lambda m: (m.group(1) or "") + self.renames[m.group(2)] + m.group(3), line)

    def old_names_in(self, line):
        return [m.group(2) for m in self.name_regex.finditer(line)] if self.name_regex else []


def read_tables(path, only=None):
    moves, renames, kind = [], {}, None
    table, table_of = 0, []  # the move table of each move; the renames go with the move tables before them
    renamed_up_to = 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if MOVE_HEADER.match(line):
                kind = "moves"
                table += 1
                continue
            if RENAME_HEADER.match(line):
                kind = "renames"
                renamed_up_to = table
                continue
            if not line.startswith("|"):
                kind = None
                continue
            match = ROW.match(line)
            if kind is None or match is None:
                continue
            old, new = match.groups()
            if only is not None and old not in only:
                continue
            if kind == "moves":
                try:
                    moves.append(Move(old, new))
                except ValueError as error:
                    raise SystemExit(f"{path}:{number}: {error}")
                table_of.append(table)
            else:
                renames[old] = new
    for move, number in zip(moves, table_of):
        move.renames = number <= renamed_up_to
    return Tables(moves, renames)


def sample_paths(old):
    """Paths a row moves: for a folder the folder and a file in it, for a group its first file."""
    if old.endswith("/"):
        return [old[:-1], old + "a.h"]
    return [re.sub(r"\{([^,}]*)[^}]*\}", r"\1", old).replace("*", "a")]


def check_tables(tables):
    """Faults of the tables: a path that the table moves on when given again (the tool would not be
    idempotent), and a library renamed to itself."""
    faults = []
    for move in tables.moves:
        for sample in sample_paths(move.old):
            placed = tables.map_path(sample)
            again = tables.map_path(placed)
            if again != placed:
                faults.append(f"the row {move.old} -> {move.new}: {sample} goes to {placed}, which the table moves "
                              f"again, to {again}")
    for old, new in tables.renames.items():
        if old == new:
            faults.append(f"the library {old} is renamed to itself")
    return faults


def git(root, *args, check=True):
    return subprocess.run(["git", "-C", root, *args], check=check, capture_output=True, text=True)


def tree_files(root):
    """Every file git tracks and every new file it does not ignore, relative to the root."""
    tracked = git(root, "ls-files", "-z").stdout.split("\0")
    others = git(root, "ls-files", "-z", "--others", "--exclude-standard").stdout.split("\0")
    return sorted({name for name in tracked if name} | {name for name in others if name}), set(filter(None, tracked))


def remove_empty_folders(root, folder):
    while folder:
        path = os.path.join(root, folder)
        if not os.path.isdir(path) or os.listdir(path):
            return
        os.rmdir(path)
        folder = os.path.dirname(folder)


def place_files(root, tables, out):
    names, tracked = tree_files(root)
    moved, refused = 0, 0
    for name in names:
        if not os.path.lexists(os.path.join(root, name)):
            continue  # deleted in the work tree
        target = tables.map_path(name)
        if target == name:
            continue
        if os.path.lexists(os.path.join(root, target)):
            print(f"refused: {name} -> {target}: the new path is taken", file=out)
            refused += 1
            continue
        os.makedirs(os.path.dirname(os.path.join(root, target)), exist_ok=True)
        if name in tracked:
            git(root, "mv", name, target)
        else:
            os.rename(os.path.join(root, name), os.path.join(root, target))
        remove_empty_folders(root, os.path.dirname(name))
        moved += 1
    print(f"placed {moved} file(s) by the table" + (f"; refused {refused}" if refused else ""), file=out)
    return 0 if refused == 0 else 1


def is_text(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if b"\0" in data:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


class Rewriter:
    def __init__(self, root, tables, scope, since=None):
        self.root, self.tables, self.scope, self.since = root, tables, scope, since
        self.names_done = set()  # files whose library names are renamed already (a merge's resolved files)
        self.left = []  # (file, line number, text) of mentions not rewritten

    def exists(self, path):
        return os.path.exists(os.path.join(self.root, path.rstrip("/")))

    def rewrite_token(self, token):
        """The token's new spelling, or None to leave it."""
        trimmed = token.rstrip(".")
        tail = token[len(trimmed):]
        glob = GLOB.search(trimmed)
        if glob:
            cut = trimmed.rfind("/", 0, glob.start()) + 1
            head, rest = trimmed[:cut], trimmed[cut:]
            new_head = self.tables.map_folder(head)
            if new_head == head:
                return None
            return (new_head + rest + tail) if self.exists(new_head) else False
        new = self.tables.map_path(trimmed.rstrip("/"))
        if new == trimmed.rstrip("/"):
            return None
        new += "/" if trimmed.endswith("/") else ""
        return (new + tail) if self.exists(new) else False

    def rewrite_paths(self, text, name, number):
        if self.tables.path_regex is None:
            return text
        out, last = [], 0
        for match in self.tables.path_regex.finditer(text):
            start = match.start()
            before = text[start - 1] if start > 0 else ""
            written_from_root = before == "" or not re.match(r'[A-Za-z0-9_.\-/]', before) or (
                before == "/" and start > 1 and text[start - 2] == "}")
            if not written_from_root:
                continue
            new = self.rewrite_token(match.group(0))
            if new is False:
                self.left.append((name, number, match.group(0)))
                continue
            if new is None:
                continue
            out.append(text[last:start])
            out.append(new)
            last = match.end()
        out.append(text[last:])
        return "".join(out)

    def blame_new_lines(self, name):
        """Line numbers (from 1) that git blame traces to a commit after --since, or None when git cannot say."""
        result = git(self.root, "blame", "--porcelain", "^" + self.since, "--", name, check=False)
        if result.returncode != 0:
            return None  # a file git does not know at this path: new
        lines, boundary, current = set(), set(), None
        header = re.compile(r'^([0-9a-f]{40}) \d+ (\d+)')
        for row in result.stdout.splitlines():
            match = header.match(row)
            if match:
                current = match.group(1)
                number = int(match.group(2))
                lines.add((number, current))
            elif row == "boundary" and current:
                boundary.add(current)
        return {number for number, commit in lines if commit not in boundary and set(commit) != {"0"}}

    def lines_after_tree(self, name, lines):
        """Line numbers (from 1) of the file that its version in the tree --since names (a merge's side
        with the moves) lacks: in a merge under way, the lines the other side brought. None when that
        tree has no such file (new: every line)."""
        found = git(self.root, "ls-tree", "-z", self.since, "--", name).stdout
        if not found:
            return None
        before = (read_blob(self.root, found.split("\t", 1)[0].split()[2]) or "").split("\n")
        matcher = difflib.SequenceMatcher(None, before, lines, autojunk=False)
        kept = {index for block in matcher.get_matching_blocks() for index in range(block.b, block.b + block.size)}
        return {index + 1 for index in range(len(lines)) if index not in kept}

    def names_in_scope(self, name, lines):
        """Line indexes (from 0) whose library names are renamed."""
        scoped = set()
        marked = [index for index, line in enumerate(lines) if KEEP_MARK not in line and self.tables.old_names_in(line)]
        if not marked:
            return scoped
        newer = None
        if self.scope == "since":
            newer = self.blame_new_lines(name)
        elif self.scope == "since-tree":
            newer = self.lines_after_tree(name, lines)
        for index in marked:
            found = self.tables.old_names_in(lines[index])
            if self.scope == "all" or any(old in self.tables.old_only for old in found):
                scoped.add(index)
            elif self.scope in ("since", "since-tree") and (newer is None or index + 1 in newer):
                scoped.add(index)
        return scoped

    def rewrite_file(self, name):
        path = os.path.join(self.root, name)
        text = is_text(path)
        if text is None:
            return False
        new = self.rewrite_text(name, text)
        if new == text:
            return False
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)
        return True

    def rewrite_text(self, name, text):
        """The text of the file `name` rewritten; its library names on the lines in scope."""
        lines = text.split("\n")
        c_like = name.endswith(C_LIKE)
        moved_includes = set()  # indexes of the include lines whose path changed
        scoped = set()
        if self.tables.name_regex and name not in self.names_done:
            scoped = self.names_in_scope(name, lines)
        for index, line in enumerate(lines):
            number = index + 1
            new = line
            if KEEP_MARK in line:
                continue
            if c_like:
                include = INCLUDE.match(line)
                head, rest = "", line
                if include:
                    head = include.group(1) + self.tables.map_path(include.group(2)) + include.group(3)
                    rest = line[include.end():]
                    if head != include.group(0):
                        moved_includes.add(index)
                code, comment = split_comment(rest)
                if comment is not None:
                    comment = self.rewrite_paths(comment, name, number)
                    if index in scoped:
                        comment = self.tables.rename_line(comment)
                    rest = code + comment
                if not include:
                    self.report_literals(code, name, number)
                new = head + rest
            else:
                new = self.rewrite_paths(line, name, number)
                if index in scoped:
                    new = self.tables.rename_line(new)
            lines[index] = new
        return "\n".join(sort_include_blocks(lines, moved_includes))

    def report_literals(self, code, name, number):
        for literal in re.findall(r'"([^"\\]*(?:\\.[^"\\]*)*)"', code):
            if self.tables.path_regex is None:
                return
            for match in self.tables.path_regex.finditer(literal):
                token = match.group(0).rstrip(".")
                new = self.tables.map_path(token.rstrip("/"))
                if new != token.rstrip("/") and self.exists(new):
                    self.left.append((name, number, match.group(0)))


def sort_include_blocks(lines, touched):
    """The lines with each block of quoted includes (consecutive `#include "..."` lines) that holds a
    touched line sorted by path, as the tree writes them: a moved path keeps its block in order."""
    lines, index = list(lines), 0
    while index < len(lines):
        if not INCLUDE.match(lines[index]):
            index += 1
            continue
        end = index
        while end < len(lines) and INCLUDE.match(lines[end]):
            end += 1
        if touched.intersection(range(index, end)):
            lines[index:end] = sorted(lines[index:end], key=lambda line: INCLUDE.match(line).group(2))
        index = end
    return lines


def sort_includes(root, names):
    """Sorts every block of quoted includes of the hand-written C and C++ files named; the number changed."""
    changed = 0
    for name in names:
        path = os.path.join(root, name)
        text = is_text(path) if name.endswith(C_LIKE) else None
        if text is None or text.startswith(GENERATED_MARK):
            continue
        lines = text.split("\n")
        new = "\n".join(sort_include_blocks(lines, set(range(len(lines)))))
        if new != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
            changed += 1
    return changed


def split_comment(line):
    """(code, comment) of a C or C++ line: the comment from its "//" (outside literals), or the whole line
    when it continues a block comment ("*" first); comment None when there is none."""
    stripped = line.lstrip()
    if stripped.startswith(("*", "/*")):
        return "", line
    quote = None
    i = 0
    while i < len(line):
        ch = line[i]
        if quote:
            if ch == "\\":
                i += 2
                continue
            if ch == quote:
                quote = None
        elif ch in "\"'":
            quote = ch
        elif line.startswith("//", i):
            return line[:i], line[i:]
        i += 1
    return line, None


def files_below(root, paths, table):
    names, _ = tree_files(root)
    chosen = []
    for name in names:
        if name == table or name.startswith(KEPT) or not os.path.isfile(os.path.join(root, name)):
            continue
        for path in paths:
            path = os.path.normpath(path)
            if path == "." or name == path or name.startswith(path.rstrip("/") + "/"):
                chosen.append(name)
                break
    return chosen


def is_moved_tree(root, tables, rev):
    """Whether the commit's tree holds no file that a row moves (the moves have reached it)."""
    names = git(root, "ls-tree", "-r", "--name-only", "-z", rev).stdout.split("\0")
    return not any(tables.map_path(name) != name for name in names if name)


def is_renamed_tree(root, tables, rev):
    """Whether the commit's tree holds no file that a move made with the library renames places: the
    renames have reached it, though a later table's moves may not have."""
    names = git(root, "ls-tree", "-r", "--name-only", "-z", rev).stdout.split("\0")
    return not any(tables.renamed_path(name) != name for name in names if name)


def read_blob(root, sha):
    data = subprocess.run(["git", "-C", root, "cat-file", "blob", sha], check=True, capture_output=True).stdout
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def unmerged_entries(root):
    """{path: {stage: (mode, blob)}} of the index's unmerged paths."""
    entries = {}
    for record in git(root, "ls-files", "-u", "-z").stdout.split("\0"):
        if record:
            meta, path = record.split("\t", 1)
            mode, sha, stage = meta.split()
            entries.setdefault(path, {})[int(stage)] = (mode, sha)
    return entries


def merge_texts(ours, base, theirs):
    """git merge-file's three-way merge: (text, number of conflicts)."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for label, text in (("ours", ours), ("base", base), ("theirs", theirs)):
            paths.append(os.path.join(folder, label))
            with open(paths[-1], "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run(["git", "merge-file", "-p", "-L", "ours", "-L", "base", "-L", "theirs", *paths],
                                capture_output=True, text=True)
        if result.returncode < 0:
            raise SystemExit(f"git merge-file failed: {result.stderr}")
        return result.stdout, result.returncode


def resolve_conflicts(root, tables, pre, out):
    """Resolves the unmerged files of a merge of a tree with the moves and one without (index stage `pre`,
    2 for HEAD or 3 for MERGE_HEAD, is the side without): that side's file and the base are moved and
    rewritten as the table says, then merged with the other side's file in its new place. Returns
    (resolved paths, entries left unresolved)."""
    other = git(root, "rev-parse", "MERGE_HEAD" if pre == 3 else "HEAD").stdout.strip()
    # A side the library renames reached keeps its names: only its paths are moved.
    moving = Rewriter(root, tables if not is_renamed_tree(root, tables, other) else Tables(tables.moves, {}), "all")
    moved, moved_rev = (3, "MERGE_HEAD") if pre == 2 else (2, "HEAD")
    resolved, left = [], []
    for path, stages in sorted(unmerged_entries(root).items()):
        target = tables.map_path(path)
        texts = {stage: read_blob(root, sha) for stage, (_, sha) in stages.items()}
        mode = (stages.get(pre) or stages.get(moved) or stages.get(1))[0]
        if moved not in stages and target != path:
            found = git(root, "ls-tree", "-z", moved_rev, "--", target).stdout
            if found:
                fields = found.split("\t", 1)[0].split()
                texts[moved] = read_blob(root, fields[2])
        if None in texts.values():
            left.append(f"{path}: not text")
            continue
        if pre not in texts:
            if 1 in texts or moved not in texts:
                left.append(f"{path}: deleted on the side without the moves")
                continue
            merged, conflicts = texts[moved], 0
        elif moved not in texts and 1 in texts:
            left.append(f"{path}: deleted on the side with the moves")
            continue
        else:
            sides = {pre: moving.rewrite_text(target, texts[pre])}
            if moved in texts:
                sides[moved] = texts[moved]
                base = moving.rewrite_text(target, texts[1]) if 1 in texts else ""
                merged, conflicts = merge_texts(sides[2], base, sides[3])
            else:
                merged, conflicts = sides[pre], 0
        if target != path:
            git(root, "rm", "-q", "--cached", "--", path, check=False)
            if os.path.lexists(os.path.join(root, path)):
                os.remove(os.path.join(root, path))
                remove_empty_folders(root, os.path.dirname(path))
        full = os.path.join(root, target)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(merged)
        os.chmod(full, 0o755 if mode == "100755" else 0o644)
        if conflicts:
            left.append(f"{target}: {conflicts} conflict(s) of both sides' changes, marked in the file")
            continue
        git(root, "add", "--", target)
        resolved.append(target)
    for entry in left:
        print(f"unresolved: {entry}", file=out)
    print(f"resolved {len(resolved)} unmerged file(s)" + (f"; left {len(left)}" if left else ""), file=out)
    return resolved, left


def apply(root, tables, table, out):
    """The one command: brings the tree in line with the table, whatever state it is in, and changes
    nothing when run again.
    - A merge under way of a tree with the moves and one without (either side): resolves the unmerged
      files, places the files, rewrites the tree; library names on the lines the side without the moves
      brought.
    - HEAD a merge commit of such trees: the same (no conflicts), names on the lines its parent with the
      moves lacks.
    - Otherwise: places the files and rewrites the tree; every line's names when the tree held files to
      place (the moves had not reached it), else only the lines an old-only name marks."""
    merge_head = git(root, "rev-parse", "-q", "--verify", "MERGE_HEAD", check=False).stdout.strip()
    status, marker, names_renamed, resolved = 0, None, False, []
    if merge_head:
        head_moved, other_moved = is_moved_tree(root, tables, "HEAD"), is_moved_tree(root, tables, merge_head)
        if head_moved == other_moved:
            print("a merge of two trees " + ("with" if head_moved else "without") + " the moves: nothing to resolve",
                  file=out)
            rewriter = Rewriter(root, tables, "marked" if head_moved else "all")
            if not head_moved and is_renamed_tree(root, tables, "HEAD") and is_renamed_tree(root, tables, merge_head):
                # Each side lacks only a later table's moves: both hold the new library names already.
                rewriter.tables = Tables(tables.moves, {})
        else:
            resolved, left = resolve_conflicts(root, tables, 3 if head_moved else 2, out)
            status = 1 if left else 0
            rewriter = Rewriter(root, tables, "since-tree", "HEAD" if head_moved else merge_head)
            if is_renamed_tree(root, tables, merge_head if head_moved else "HEAD"):
                rewriter.tables = Tables(tables.moves, {})  # its names are the new ones already
            marker = git(root, "rev-parse", "--git-path", "MOVED_FOLDERS_MERGE").stdout.strip()
            marker = marker if os.path.isabs(marker) else os.path.join(root, marker)
            if os.path.exists(marker):
                with open(marker) as f:
                    names_renamed = f.read().strip() == merge_head
    else:
        parents = git(root, "rev-parse", "HEAD^@", check=False).stdout.split()
        moved = [parent for parent in parents if is_moved_tree(root, tables, parent)]
        if len(parents) == 2 and len(moved) == 1:
            rewriter = Rewriter(root, tables, "since", moved[0])
            other = [parent for parent in parents if parent != moved[0]][0]
            if is_renamed_tree(root, tables, other):
                rewriter.tables = Tables(tables.moves, {})  # its names are the new ones already
        else:
            names, _ = tree_files(root)
            to_rename = any(tables.renamed_path(name) != name for name in names)
            rewriter = Rewriter(root, tables, "all" if to_rename else "marked")
    rewriter.names_done = set(resolved)
    status |= place_files(root, tables, out)
    if names_renamed:
        rewriter.scope = "marked"  # a second run: the lines the first renamed read as new ones now
        rewriter.tables = Tables(tables.moves, {})
    names = files_below(root, ["."], os.path.relpath(table, root))
    changed = sum(1 for name in names if rewriter.rewrite_file(name))
    for name, number, text in rewriter.left:
        print(f"left: {name}:{number}: {text}", file=out)
    print(f"rewrote {changed} of {len(names)} file(s)"
          + (f"; left {len(rewriter.left)} mention(s) as they are" if rewriter.left else ""), file=out)
    if marker:
        with open(marker, "w") as f:
            f.write(merge_head + "\n")
    return status


def main(argv, out=sys.stdout):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    parser.add_argument("--table")
    parser.add_argument("--place-files", action="store_true")
    parser.add_argument("--rewrite-includes", nargs="*", metavar="PATH")
    parser.add_argument("--since")
    parser.add_argument("--all-lines", action="store_true")
    parser.add_argument("--only", nargs="+")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--sort-includes", nargs="+", metavar="PATH")
    parser.add_argument("--apply", action="store_true")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    table = args.table or os.path.join(root, TABLE)
    tables = read_tables(table, set(args.only) if args.only else None)
    status = 0
    if args.check:
        faults = check_tables(tables)
        for fault in faults:
            print(fault, file=out)
        print(f"move table: {len(tables.moves)} moves, {len(tables.renames)} renamed libraries"
              + (f", {len(faults)} fault(s)" if faults else ""), file=out)
        status |= 1 if faults else 0
    if args.apply:
        return status | apply(root, tables, table, out)
    if args.sort_includes:
        changed = sort_includes(root, files_below(root, args.sort_includes, os.path.relpath(table, root)))
        print(f"sorted the include blocks of {changed} file(s)", file=out)
    if args.place_files:
        status |= place_files(root, tables, out)
    if args.rewrite_includes is not None:
        if args.since and args.all_lines:
            parser.error("--since and --all-lines exclude each other")
        scope = "all" if args.all_lines else "since" if args.since else "marked"
        rewriter = Rewriter(root, tables, scope, args.since)
        relative_table = os.path.relpath(table, root)
        names = files_below(root, args.rewrite_includes or ["."], relative_table)
        changed = sum(1 for name in names if rewriter.rewrite_file(name))
        for name, number, text in rewriter.left:
            print(f"left: {name}:{number}: {text}", file=out)
        print(f"rewrote {changed} of {len(names)} file(s)"
              + (f"; left {len(rewriter.left)} mention(s) as they are" if rewriter.left else ""), file=out)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
