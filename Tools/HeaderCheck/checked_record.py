"""Commits whose whole tree passed the header check, kept in the repository (checked-commits.txt), so
that a machine with an empty cache need not compile again what such a commit already proved.

Whether a file compiles alone depends only on its text, the texts of the repository files it
reaches and the check itself (compiler and flags). A file none of whose reached files changed since a
recorded commit (`git diff` against it, the working tree included) compiled alone there, so it does
now: the check trusts it. A file whose own text or any file on its way changed is compiled, so a
missing include still fails in the change that makes it, before it lands. A record counts only when
its commit is an ancestor of HEAD, it was made with the same compiler and flags, and nothing under
Tools/HeaderCheck changed since.

A check never changes the committed record: given --record-to, it writes a record of HEAD to that file
(scripts/test: in its build folder, once the build compiled the sources the check left to it) when
every file passed on a tree with no changes against HEAD. Only an explicit command moves the committed
record forward (scripts/record-header-check, which runs this file on such a record): its line replaces
the recorded lines it proves (older commits of its history, checked alike). Commit the file then;
merges keep the lines of both sides (.gitattributes: merge=union), each still true.

Usage: checked_record.py [--root REPO] RECORD-TO-ADOPT
"""
import argparse
import os
import subprocess
import sys

RECORD = os.path.join("Tools", "HeaderCheck", "checked-commits.txt")
CHECK_FOLDER = "Tools/HeaderCheck/"
HEADER = ("# Commits whose whole tree passed Tools/HeaderCheck/check_headers.py: <commit> <compiler and flags digest>.\n"
          "# Moved forward by scripts/record-header-check (see checked_record.py); commit it when it changes.\n")


def _git(root, *args):
    """git's output in `root`, or None when git fails (no repository, unknown commit)."""
    try:
        result = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
    except OSError:
        return None
    return result.stdout if result.returncode == 0 else None


def recorded(root, path=None):
    """(commit, salt) pairs of the record (or of the record in `path`), in file order."""
    try:
        with open(path or os.path.join(root, RECORD)) as f:
            lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
    except OSError:
        return []
    return [(words[0], words[1]) for words in lines if len(words) == 2]


def _python_cache(path):
    """Whether a path of `git status` is what Python writes beside a module it imports: no change."""
    return "__pycache__/" in path or path.startswith("__pycache__") or path.endswith((".pyc", ".pyo"))


def changed_since(root, commit):
    """Repository paths that differ between `commit` and the working tree (untracked files too),
    or None when the commit is not an ancestor of HEAD."""
    if _git(root, "merge-base", "--is-ancestor", commit, "HEAD") is None:
        return None
    diff = _git(root, "diff", "--name-only", "--no-renames", commit, "--")
    untracked = _git(root, "ls-files", "--others", "--exclude-standard")
    if diff is None or untracked is None:
        return None
    return (set(diff.split("\n")) | {path for path in untracked.split("\n") if not _python_cache(path)}) - {""}


def trusted(root, salt, files, reached):
    """The files of `files` that a recorded commit proves: reached(path) gives the repository paths
    a file's compile may read (itself included)."""
    proven = set()
    for commit, recorded_salt in recorded(root):
        if recorded_salt != salt:
            continue
        changed = changed_since(root, commit)
        if changed is None or any(path.startswith(CHECK_FOLDER) for path in changed - {RECORD}):
            continue
        proven |= {path for path in files if path not in proven and not (reached(path) & changed)}
    return proven


def write(root, salt, path):
    """Records HEAD in `path` (never the committed record) when the working tree has no changes against
    it (the record itself and Python's caches aside) and the committed record does not already hold it.
    Returns (the commit recorded, None), or (None, why no record was written)."""
    head = (_git(root, "rev-parse", "HEAD") or "").strip()
    status = _git(root, "status", "--porcelain", "--untracked-files=normal")
    if not head or status is None:
        return None, "the tree has no commit to record"
    changes = [line[3:] for line in status.splitlines()
               if line.strip() and line[3:] != RECORD and not _python_cache(line[3:])]
    if changes:
        shown = ", ".join(changes[:3]) + (f" and {len(changes) - 3} more" if len(changes) > 3 else "")
        return None, f"the working tree differs from HEAD ({shown})"
    if (head, salt) in recorded(root):
        return None, f"the committed record holds {head[:12]} already"
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(HEADER + f"{head} {salt}\n")
    return head, None


def adopt(root, path):
    """Moves the committed record forward with the lines of the record in `path` (a check's --record-to):
    each must name HEAD or one of its ancestors. A recorded line it proves (the same salt, a commit of its
    history) gives way to it. Returns the commits adopted; raises ValueError for a record that cannot be."""
    pending = recorded(root, path)
    if not pending:
        raise ValueError(f"{path} records no commit")
    for commit, _ in pending:
        if _git(root, "merge-base", "--is-ancestor", commit, "HEAD") is None:
            raise ValueError(f"{path} records {commit[:12]}, which is not HEAD nor one of its ancestors")

    def proven(line):
        return any(line[1] == salt and _git(root, "merge-base", "--is-ancestor", line[0], commit) is not None
                   for commit, salt in pending)
    kept = [line for line in recorded(root) if line not in pending and not proven(line)]
    os.makedirs(os.path.join(root, os.path.dirname(RECORD)), exist_ok=True)
    with open(os.path.join(root, RECORD), "w") as f:
        f.write(HEADER + "".join(f"{commit} {salt}\n" for commit, salt in pending + kept))
    return [commit for commit, _ in pending]


def main(argv):
    parser = argparse.ArgumentParser(description="Moves the committed record of checked commits forward.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("record", help="a record a passing check wrote (check_headers.py --record-to)")
    args = parser.parse_args(argv)
    try:
        commits = adopt(os.path.abspath(args.root), args.record)
    except ValueError as error:
        print(f"checked_record: {error}", file=sys.stderr)
        return 1
    print(f"{RECORD} now records {', '.join(commit[:12] for commit in commits)}: commit it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
