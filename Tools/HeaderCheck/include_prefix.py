"""The system headers a file's compile reaches before anything of the repository could change them.

A file compiled alone reads its includes in order. The system headers (angle includes that are not
repository files) it reaches before its own first line of code can be read first instead, from a
precompiled header, without hiding a missing include: code of the file itself comes after them
either way, and code of an included repository file that used a system header it does not reach
fails in that file's own check, where the header is not read first. What the walk must see to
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
    """What `walk` found: the system headers in reading order, the macro names the walk saw defined
    or undefined and those it saw tested by a condition. A header read first must use none of the
    defined ones (it would be read without them) nor define a tested one (the test would change)."""

    def __init__(self):
        self.headers, self.defined, self.tested = [], set(), set()


def walk(root, path, checked):
    """The system headers `path` reaches before its first line of code. The walk follows repository
    includes (each file once, as #pragma once does) and stops at: code of `path` or of a file the
    check does not compile alone (its own check would not catch a use before an include there); a
    conditional block that includes or defines anything; a #pragma other than once; an include the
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
                prefix.tested.update(set(IDENTIFIER.findall(rest)) - CONDITION_WORDS)
            elif word == "else":
                pass
            elif word == "endif":
                depth -= 1
            elif word == "pragma":
                if rest.strip() != "once":
                    return False
            elif word in ("define", "undef"):
                if depth:
                    return False
                prefix.defined.update(IDENTIFIER.findall(rest)[:1])
            elif word == "include":
                if depth:
                    return False
                rest = rest.strip()
                closing = {"<": ">", '"': '"'}.get(rest[:1])
                end = rest.find(closing, 1) if closing else -1
                if end < 0:
                    return False
                name = rest[1:end]
                if closing == ">":
                    if os.path.exists(os.path.join(root, name)):
                        return False
                    if name not in prefix.headers:
                        prefix.headers.append(name)
                    continue
                beside = os.path.normpath(os.path.join(os.path.dirname(current), name))
                if beside != os.path.normpath(name) and os.path.exists(os.path.join(root, beside)):
                    return False
                if name not in visited and not visit(name, name not in checked):
                    return False
            elif word not in ("error", "warning", "line", ""):
                return False
        return True

    visit(path, True)
    return prefix
