"""The headers a file's compile reaches before its own first line of code.

A file compiled alone reads its includes in order. The headers it reaches before its own first line
of code (system headers, and repository headers the check compiles alone) can be read first
instead, from a precompiled header, without hiding a missing include: code of the file itself comes
after them either way, and code of an included repository file that used a header it does not reach
fails in that file's own check, where that header is not read first. What the walk must see to
allow that is listed in `walk`; anything else stops it, and the headers found so far stay valid.
"""
import functools
import os
import re

DIRECTIVE = re.compile(r"\s*#\s*(\w*)\s*(.*)", re.DOTALL)
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# Words of a condition that name no macro.
CONDITION_WORDS = {"defined", "__has_include", "__has_include_next", "__has_cpp_attribute", "__has_attribute",
                   "__has_builtin"}


# Raw strings, strings and characters (kept whole, so a comment opener inside one opens nothing),
# then comments.
LEXEMES = re.compile(r'R"([^(\s]{0,16})\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\''
                     r"|//[^\n]*|/\*(?:.|\n)*?\*/")


def logical_lines(text):
    """The file's non-blank lines with comments removed and continued lines joined."""
    def blank_comment(match):
        lexeme = match.group(0)
        if lexeme.startswith("//"):
            return ""
        return " " + "\n" * lexeme.count("\n") if lexeme.startswith("/*") else lexeme
    text = LEXEMES.sub(blank_comment, text.replace("\\\n", ""))
    return [line for line in text.split("\n") if line.strip()]


@functools.lru_cache(maxsize=None)
def lines_of(path):
    """logical_lines of a file (read once: most files are on many files' walks), None if unreadable."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return logical_lines(f.read())
    except OSError:
        return None


class Prefix:
    """What `walk` found: the headers in reading order (system headers by their include name,
    repository headers by their path, those also in `repository`), and for each macro name the walk
    saw defined or undefined, or tested by a condition, the repository files that did so. A header
    read first must use none of the defined ones nor define a tested one, unless every file that
    defines or tests the name is read with it (read without them, or before them, it would see the
    macro differently)."""

    def __init__(self):
        self.headers, self.repository, self.defined, self.tested = [], set(), {}, {}


def includes_of(root, path):
    """The includes of a repository file as (name, is_system) pairs, in order: angle includes by
    name, quoted ones as repository paths. Meant for files `walk` read whole, whose includes it
    resolved."""
    found = []
    for line in lines_of(os.path.join(root, path)) or []:
        directive = DIRECTIVE.match(line) if line.lstrip().startswith("#") else None
        if directive and directive.group(1) == "include" and include_target(directive.group(2)):
            found.append(include_target(directive.group(2)))
    return found


def include_target(rest):
    """(name, is_system) of an include directive's text after the word, None for a computed one."""
    rest = rest.strip()
    closing = {"<": ">", '"': '"'}.get(rest[:1])
    end = rest.find(closing, 1) if closing else -1
    return (rest[1:end], closing == ">") if end > 0 else None


def walk(root, path, checked):
    """The headers `path` reaches before its first line of code: system headers, and repository
    headers that `checked` holds and the walk read whole. The walk follows repository
    includes (each file once, as #pragma once does) and stops at: code of `path` or of a file the
    check does not compile alone (its own check would not catch a use before an include there); a
    conditional block that includes anything; a #pragma other than once; an include the
    walk cannot resolve to one file (a computed one, a repository file in angle brackets, a name
    that also exists beside the including file). Macro names defined, undefined or tested on the
    way are recorded, not stopped at."""
    prefix, visited = Prefix(), set()

    def visit(current, code_stops):
        visited.add(current)
        lines = lines_of(os.path.join(root, current))
        if lines is None:
            return False
        depth = 0
        for line in lines:
            directive = DIRECTIVE.match(line) if line.lstrip().startswith("#") else None
            if directive is None:
                if code_stops:
                    return False
                continue
            word, rest = directive.groups()
            if word in ("if", "ifdef", "ifndef", "elif"):
                if word != "elif":
                    depth += 1
                for name in set(IDENTIFIER.findall(rest)) - CONDITION_WORDS:
                    prefix.tested.setdefault(name, set()).add(current)
            elif word == "else":
                pass
            elif word == "endif":
                depth -= 1
            elif word == "pragma":
                if rest.strip() != "once":
                    return False
            elif word in ("define", "undef"):  # conditional or not: counted as done
                for name in IDENTIFIER.findall(rest)[:1]:
                    prefix.defined.setdefault(name, set()).add(current)
            elif word == "include":
                if depth:
                    return False
                target = include_target(rest)
                if target is None:
                    return False
                name, system = target
                if system:
                    if os.path.exists(os.path.join(root, name)):
                        return False
                    if name not in prefix.headers:
                        prefix.headers.append(name)
                    continue
                beside = os.path.normpath(os.path.join(os.path.dirname(current), name))
                if beside != os.path.normpath(name) and os.path.exists(os.path.join(root, beside)):
                    return False
                if name not in visited:
                    if not visit(name, name not in checked):
                        return False
                    if name in checked:
                        prefix.headers.append(name)
                        prefix.repository.add(name)
            elif word not in ("error", "warning", "line", ""):
                return False
        return True

    visit(path, True)
    return prefix
