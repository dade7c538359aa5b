"""Commits whose whole tree passed the header check, kept in the repository (checked-commits.txt), so
that a machine with an empty cache need not compile again what such a commit already proved.

Whether a file compiles alone depends only on its text, the texts of the repository files it
reaches and the check itself (compiler and flags). A file none of whose reached files changed since a
recorded commit (`git diff` against it, the working tree included) compiled alone there, so it does
now: the check trusts it. A file whose own text or any file on its way changed is compiled, so a
missing include still fails in the change that makes it, before it lands. A record counts only when
its commit is an ancestor of HEAD, it was made with the same compiler and flags, and nothing under
Tools/HeaderCheck changed since.

The check writes the record when every file passed on a tree with no changes against HEAD: the line
of HEAD replaces the older ones (HEAD passed, so it proves all they prove). When it left sources to
the build (--build), it writes a record to confirm instead, which scripts/test moves over the record
once that build compiled them. Commit the file when it changes; merges keep the lines of both sides
(.gitattributes: merge=union), each still true.
"""
import os
import subprocess

RECORD = os.path.join("Tools", "HeaderCheck", "checked-commits.txt")
CHECK_FOLDER = "Tools/HeaderCheck/"
HEADER = ("# Commits whose whole tree passed Tools/HeaderCheck/check_headers.py: <commit> <compiler and flags digest>.\n"
          "# Written by the check (see checked_record.py); commit it when it changes.\n")


def _git(root, *args):
    """git's output in `root`, or None when git fails (no repository, unknown commit)."""
    try:
        result = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
    except OSError:
        return None
    return result.stdout if result.returncode == 0 else None


def recorded(root):
    """(commit, salt) pairs of the record, in file order."""
    try:
        with open(os.path.join(root, RECORD)) as f:
            lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
    except OSError:
        return []
    return [(words[0], words[1]) for words in lines if len(words) == 2]


def changed_since(root, commit):
    """Repository paths that differ between `commit` and the working tree (untracked files too),
    or None when the commit is not an ancestor of HEAD."""
    if _git(root, "merge-base", "--is-ancestor", commit, "HEAD") is None:
        return None
    diff = _git(root, "diff", "--name-only", "--no-renames", commit, "--")
    untracked = _git(root, "ls-files", "--others", "--exclude-standard")
    if diff is None or untracked is None:
        return None
    return (set(diff.split("\n")) | set(untracked.split("\n"))) - {""}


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


def write(root, salt, path=None):
    """Records HEAD when the working tree has no changes against it (the record itself aside), in
    the record or in `path` (a record still to be confirmed, which the caller moves over the record).
    Returns the commit recorded, or None."""
    head = (_git(root, "rev-parse", "HEAD") or "").strip()
    status = _git(root, "status", "--porcelain", "--untracked-files=normal")
    if not head or status is None:
        return None
    if any(line[3:] != RECORD for line in status.splitlines() if line.strip()):
        return None
    if recorded(root) == [(head, salt)]:
        return None
    path = path or os.path.join(root, RECORD)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(HEADER + f"{head} {salt}\n")
    return head
