"""The code rules that read the parse rather than the text: libclang (the bindings and arguments the
script registration generator parses with) sees an `if`, its branch and the function a call reaches
however the lines are wrapped, and the lexer sees a file's opening comment as tokens.

- log-then-return: a refusal written out where QUARN_FAIL_RETURN_IF and its family say it in one line: a log
  call and a return (after only the declarations of its message) that are an `if`'s branch or its `else`
  (an `if` written as `if`, not expanded from a macro), braced or not; a lone log call as an `if`'s branch
  with a `return` as the next statement; and a log call and a return right after an `if` whose branch
  returns (`if (fine) return a; log; return b;`), unless the log is a plain message. A log call reaches a
  function declared in Runtime/Logging/LogAssert.h, which every log macro expands to. A search's fall-through
  (a log and a return after a loop or a switch), a branch that cleans up before it logs, and a function that
  only refuses are not the macros' shape. log_then_return_kept.txt lists the functions kept written out.
- opening-comment: the comment block a file opens with (after `#pragma once`) longer than
  OPENING_COMMENT_LINES lines; the detail goes to the comments at the members or to the area's README.
  FORMAT_HEADERS lists the headers whose opening comment describes a format, which is one unit;
  opening_comments_over.txt the files over the limit when the rule came, each held to its length then.
"""
import re
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from clang.cindex import CursorKind, Diagnostic, Index, TokenKind, TranslationUnit

REPOSITORY = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPOSITORY / "Tools" / "ScriptRegistrationGenerator"))
from module_list import load_module_list  # noqa: E402

LOG_HEADER = "Runtime/Logging/LogAssert.h"
OPENING_COMMENT_LINES = 8
# Headers whose opening comment is the description of a format: file -> what it describes.
FORMAT_HEADERS = {
    "Game/LevelData/FieldValueStream.h": "the level model's field-value stream, field by field",
}

_IF, _COMPOUND, _RETURN, _CALL = (CursorKind.IF_STMT.value, CursorKind.COMPOUND_STMT.value,
                                  CursorKind.RETURN_STMT.value, CursorKind.CALL_EXPR.value)
_WRAPPERS = (CursorKind.UNEXPOSED_EXPR.value, CursorKind.PAREN_EXPR.value, CursorKind.CSTYLE_CAST_EXPR.value)
# A file can hold the fault only where a log call's statement ends right before a `return` (at most a
# closing brace between): only such files are parsed, which keeps the check to seconds.
_COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def _log_names(root):
    """The functions of the log header and the macros it defines over them."""
    header = Path(root) / LOG_HEADER
    if not header.exists():
        header = REPOSITORY / LOG_HEADER
    text = header.read_text(encoding="utf-8")
    functions = set(re.findall(r"^\w[\w:<>*& ]*\b(\w+)\s*\(", text, re.M)) - {"define"}
    macros = set(re.findall(r"^#define\s+(\w+)\(", text, re.M))
    return functions, functions | macros


def _blank(match):
    text = match.group(0)
    return '""' if text.startswith('"') else re.sub(r"[^\n]", " ", text)


def _may_hold_log_then_return(text, names):
    code = _COMMENT_OR_STRING.sub(_blank, text)
    call = re.compile(rf"\b(?:{'|'.join(sorted(names))})\s*\(")
    for match in call.finditer(code):
        end = code.find(";", match.end())
        if end >= 0 and re.match(r"\s*\}?\s*return\b", code[end + 1:]):
            return True
    return False


def _arguments(root):
    defines = load_module_list("Tools/ScriptRegistrationGenerator/ScriptModules.toml", REPOSITORY).defines
    includes = [f"-I{Path(root).resolve()}"] + ([] if Path(root).resolve() == REPOSITORY else [f"-I{REPOSITORY}"])
    return ["-x", "c++", "-std=c++20", "-Wno-everything"] + includes + [f"-D{d}" for d in defines]


def _unwrap(cursor):
    while cursor._kind_id in _WRAPPERS:
        children = list(cursor.get_children())
        if len(children) != 1:
            break
        cursor = children[0]
    return cursor


def _is_log_call(cursor, functions):
    cursor = _unwrap(cursor)
    if cursor._kind_id != _CALL:
        return False
    callee = cursor.referenced
    return (callee is not None and callee.spelling in functions and callee.location.file is not None
            and callee.location.file.name.replace("\\", "/").endswith(LOG_HEADER))


def _branches(if_cursor):
    """(then branch, else branch or None) of an `if` written as one in the file, or None for a macro's expansion."""
    tokens = [t.spelling for t in if_cursor.get_tokens()]
    if not tokens or tokens[0] != "if":
        return None
    # The branch starts after the condition's closing parenthesis; children before it are the condition.
    opening = tokens.index("(")
    depth, close = 0, None
    for index in range(opening, len(tokens)):
        depth += {"(": 1, ")": -1}.get(tokens[index], 0)
        if depth == 0:
            close = index
            break
    if close is None:
        return None
    condition_end = list(if_cursor.get_tokens())[close].extent.end.offset
    later = [c for c in if_cursor.get_children() if c.extent.start.offset >= condition_end]
    if not later:
        return None
    return later[0], later[1] if len(later) > 1 else None


def _statements(branch):
    branch = _unwrap_attributed(branch)
    return list(branch.get_children()) if branch._kind_id == _COMPOUND else [branch]


def _unwrap_attributed(cursor):
    # `if (c) [[unlikely]] {...}`: the attribute wraps the branch in a statement of its own.
    if cursor._kind_id == CursorKind.UNEXPOSED_STMT.value:
        children = list(cursor.get_children())
        if len(children) == 1:
            return children[0]
    return cursor


_DECL = CursorKind.DECL_STMT.value
_FUNCTIONS = {CursorKind.FUNCTION_DECL.value, CursorKind.CXX_METHOD.value, CursorKind.FUNCTION_TEMPLATE.value,
              CursorKind.CONSTRUCTOR.value, CursorKind.DESTRUCTOR.value, CursorKind.CONVERSION_FUNCTION.value}
INFORMATION_MODE = "kLogMessage"


def _is_information(call):
    """A log call whose mode is a plain message: a report, not a refusal."""
    arguments = list(_unwrap(call).get_arguments())
    mode = _unwrap(arguments[0]) if arguments else None
    return mode is not None and mode.referenced is not None and mode.referenced.spelling == INFORMATION_MODE


def _logs_and_returns(statements, functions):
    """The statements are a refusal the macros say in one line: declarations of its message, a log call,
    a return."""
    return (len(statements) >= 2 and statements[-1]._kind_id == _RETURN and _is_log_call(statements[-2], functions)
            and all(s._kind_id == _DECL for s in statements[:-2]))


def _ends_in_return(statements):
    return bool(statements) and statements[-1]._kind_id == _RETURN


def _log_then_return_lines(unit, path, functions):
    """(line, form, function) of every site: the forms are keys of FORMS."""
    sites = []

    def visit(cursor, function):
        if cursor._kind_id in _FUNCTIONS:
            function = cursor.spelling
        if cursor._kind_id == _IF:
            found = _branches(cursor)
            if found is not None:
                branch, otherwise = found
                statements = _statements(branch)
                if _logs_and_returns(statements, functions):
                    sites.append((cursor.extent.start.line, "branch", function))
                if (otherwise is not None and otherwise._kind_id != _IF
                        and _logs_and_returns(_statements(otherwise), functions)):
                    sites.append((otherwise.extent.start.line, "else", function))
        if cursor._kind_id == _COMPOUND:
            block = list(cursor.get_children())
            for index, statement in enumerate(block):
                found = _branches(statement) if statement._kind_id == _IF else None
                if found is None or found[1] is not None:
                    continue
                statements = _statements(found[0])
                rest = block[index + 1:]
                if (len(statements) == 1 and _is_log_call(statements[0], functions) and rest
                        and rest[0]._kind_id == _RETURN):
                    sites.append((statement.extent.start.line, "unbraced", function))
                if not _ends_in_return(statements):
                    continue
                # `if (fine) return a; log; return b;`: the refusal is what follows the early return.
                for end in range(len(rest)):
                    if rest[end]._kind_id != _DECL:
                        if (end + 1 < len(rest) and _logs_and_returns(rest[:end + 2], functions)
                                and not _is_information(rest[end])):
                            sites.append((rest[end].extent.start.line, "after-return", function))
                        break
        for child in cursor.get_children():
            visit(child, function)

    for top in unit.cursor.get_children():
        location = top.location.file
        if location is not None and Path(location.name).resolve() == path:
            visit(top, None)
    return sorted(set(sites))


# What each form says to write instead.
FORMS = {
    "branch": "an if whose branch logs and returns: QUARN_FAIL_RETURN_IF or its family",
    "unbraced": "an if that logs, then a return: QUARN_FAIL_RETURN_IF or its family",
    "else": "an else that logs and returns: QUARN_FAIL_RETURN_IF(!(condition), ...) before the if's branch",
    "after-return": "an early return, then a log and a return: QUARN_FAIL_RETURN_IF(!(condition), ...) and the "
                    "early return after it",
}
KEPT_LIST = "Tools/CodeRulesCheck/log_then_return_kept.txt"


def _kept(root):
    """(file, function) -> reason of the sites the list keeps."""
    kept = {}
    path = Path(root) / KEPT_LIST
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                name, function, reason = line.split(maxsplit=2)
                kept[(name, function)] = reason
    return kept


def log_then_return(root, names):
    """(file, line, problem) of every log-then-return site in the named files outside the kept list, and
    of every line of the list that keeps no site."""
    functions, all_names = _log_names(root)
    candidates = []
    for name in names:
        text = (Path(root) / name).read_text(encoding="utf-8", errors="replace")
        if _may_hold_log_then_return(text, all_names):
            candidates.append(name)
    arguments = _arguments(root)
    kept = _kept(root)

    def parse(name):
        path = (Path(root) / name).resolve()
        unit = Index.create().parse(str(path), arguments)
        errors = [d for d in unit.diagnostics if d.severity >= Diagnostic.Error]
        if errors:  # a broken parse could hide a site: the file is refused until it parses
            return [(name, errors[0].location.line or 1, f"the file does not parse: {errors[0].spelling}", None)]
        return [(name, line, FORMS[form], function) for line, form, function in
                _log_then_return_lines(unit, path, functions)]

    with ThreadPoolExecutor(max_workers=3) as pool:  # libclang parses outside the interpreter's lock
        found = [site for result in pool.map(parse, candidates) for site in result]
    used = {(name, function) for name, _, _, function in found}
    faults = [(name, line, problem) for name, line, problem, function in found if (name, function) not in kept]
    faults += [(name, 1, f"{function} keeps no log-then-return site: drop its line from {KEPT_LIST}")
               for name, function in kept if (name, function) not in used]
    return faults


def _listed_over(root):
    listed = {}
    path = Path(root) / "Tools" / "CodeRulesCheck" / "opening_comments_over.txt"
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                name, length = line.split()
                listed[name] = int(length)
    return listed


def opening_comment(root, names):
    """(file, line, problem) of every opening comment block longer than OPENING_COMMENT_LINES lines (or than a
    listed file's length), and of every line of opening_comments_over.txt no longer needed."""
    index = Index.create()
    faults = []
    listed = _listed_over(root)
    lengths = {}
    for name in names:
        if name in FORMAT_HEADERS:
            continue
        path = str((Path(root) / name).resolve())
        # Only the lexer's tokens are wanted: no include path, so the parse stops at the first include.
        unit = index.parse(path, ["-x", "c++", "-std=c++20", "-nostdinc", "-nostdinc++", "-Wno-everything"],
                           options=TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
        first = last = None
        directive_line = None
        for token in unit.get_tokens(extent=unit.cursor.extent):
            line = token.extent.start.line
            if token.kind == TokenKind.COMMENT:
                if last is not None and line > last + 1:
                    break  # a blank line ends the block
                first = line if first is None else first
                last = token.extent.end.line
            elif first is None and (token.spelling == "#" or line == directive_line):
                directive_line = line  # `#pragma once` before the comment
            else:
                break
        length = 0 if first is None else last - first + 1
        lengths[name] = length
        allowed = max(OPENING_COMMENT_LINES, listed.get(name, 0))
        if length > allowed:
            faults.append((name, first, f"{length} lines, at most {allowed}: move the detail to the members or the "
                                        "area's README"))
    for name, length in listed.items():
        if lengths.get(name, 0) <= OPENING_COMMENT_LINES:
            faults.append((name, 1, "within the limit or gone: drop its line from "
                                    "Tools/CodeRulesCheck/opening_comments_over.txt"))
    return faults


# --- Lengths: a function's body and a file, each within its limit or held to its listed length. ---
FUNCTION_LINES = 200
FILE_LINES = 1000
LONG_FUNCTIONS_LIST = "Tools/CodeRulesCheck/long_functions_kept.txt"
LONG_FILES_LIST = "Tools/CodeRulesCheck/long_files_kept.txt"
_DEFINITIONS = {CursorKind.FUNCTION_DECL.value, CursorKind.CXX_METHOD.value, CursorKind.FUNCTION_TEMPLATE.value,
                CursorKind.CONSTRUCTOR.value, CursorKind.DESTRUCTOR.value, CursorKind.CONVERSION_FUNCTION.value}
_SCOPES = {CursorKind.NAMESPACE.value, CursorKind.CLASS_DECL.value, CursorKind.STRUCT_DECL.value,
           CursorKind.CLASS_TEMPLATE.value, CursorKind.UNEXPOSED_DECL.value,
           CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION.value}
_BRACE_OR_LINE = re.compile(r"[{}\n]")


def _listed_lengths(root, list_name, key_words):
    """{key: (length, reason)} of a list whose lines are `key words... length reason`."""
    listed = {}
    path = Path(root) / list_name
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                words = line.split(maxsplit=key_words + 1)
                listed[tuple(words[:key_words])] = (int(words[key_words]), words[key_words + 1])
    return listed


# What precedes the brace of a block that is no function body: a namespace, a class, an `extern "C"`, data.
_NOT_A_BODY = re.compile(r'(?:\bnamespace\b[\w:\s]*|\b(?:class|struct|union|enum)\b[^;(){}]*|\bextern\s*""\s*|=\s*)$')


def _has_long_block(code, limit):
    """Whether some brace block of the code (comments and strings blanked) that may be a function body spans
    more than `limit` lines: only such files are parsed for their functions."""
    starts, line = [], 1
    for match in _BRACE_OR_LINE.finditer(code):
        mark = match.group(0)
        if mark == "\n":
            line += 1
        elif mark == "{":
            head = code[max(0, match.start() - 200):match.start()]
            starts.append(None if _NOT_A_BODY.search(head) else line)
        elif starts:
            start = starts.pop()
            if start is not None and line - start + 1 > limit:
                return True
    return False


def _function_lengths(unit, path):
    """(line, qualified name, body lines) of every function defined in the file."""
    found = []

    def visit(cursor, scope):
        for child in cursor.get_children():
            location = child.location.file
            if location is None or Path(location.name).resolve() != path:
                continue
            if child._kind_id in _DEFINITIONS and child.is_definition():
                bodies = [c for c in child.get_children() if c._kind_id == _COMPOUND]
                if bodies:
                    body = bodies[-1].extent
                    parent = child.semantic_parent
                    owner = parent.spelling if parent is not None and parent._kind_id != CursorKind.TRANSLATION_UNIT.value \
                        and parent._kind_id != CursorKind.NAMESPACE.value else ""
                    name = f"{owner}::{child.spelling}" if owner else child.spelling
                    found.append((child.extent.start.line, name, body.end.line - body.start.line + 1))
            elif child._kind_id in _SCOPES:
                visit(child, scope)

    visit(unit.cursor, None)
    return found


def long_functions(root, names):
    """(file, line, problem) of every function whose body is longer than FUNCTION_LINES lines (or than its
    listed length), and of every line of the list that holds no such function."""
    listed = _listed_lengths(root, LONG_FUNCTIONS_LIST, 2)
    candidates = []
    for name in names:
        text = (Path(root) / name).read_text(encoding="utf-8", errors="replace")
        if text.count("\n") > FUNCTION_LINES and _has_long_block(_COMMENT_OR_STRING.sub(_blank, text), FUNCTION_LINES):
            candidates.append(name)
    arguments = _arguments(root)

    def parse(name):
        path = (Path(root) / name).resolve()
        unit = Index.create().parse(str(path), arguments)
        return [(name, line, function, length) for line, function, length in _function_lengths(unit, path)]

    with ThreadPoolExecutor(max_workers=3) as pool:
        found = [f for result in pool.map(parse, candidates) for f in result]
    faults, seen = [], set()
    for name, line, function, length in found:
        allowed = FUNCTION_LINES
        if (name, function) in listed:
            seen.add((name, function))
            allowed = max(allowed, listed[(name, function)][0])
        if length > allowed:
            faults.append((name, line, f"{function} is {length} lines long, at most {allowed}: split it by what its "
                                       "parts do"))
    for name, function in listed:
        held = [length for n, _, f, length in found if (n, function) == (name, f)]
        if not held or max(held) <= FUNCTION_LINES:
            faults.append((name, 1, f"{function} is within {FUNCTION_LINES} lines or gone: drop its line from "
                                    f"{LONG_FUNCTIONS_LIST}"))
    return faults


def long_files(root, names):
    """(file, line, problem) of every file longer than FILE_LINES lines (or than its listed length), and of every
    line of the list that holds no such file."""
    listed = _listed_lengths(root, LONG_FILES_LIST, 1)
    faults, lengths = [], {}
    for name in names:
        lengths[name] = length = (Path(root) / name).read_text(encoding="utf-8", errors="replace").count("\n")
        allowed = max(FILE_LINES, listed.get((name,), (0, ""))[0])
        if length > allowed:
            faults.append((name, 1, f"{length} lines, at most {allowed}: split the file by the concepts it holds"))
    for (name,) in listed:
        if lengths.get(name, 0) <= FILE_LINES:
            faults.append((name, 1, f"within {FILE_LINES} lines or gone: drop its line from {LONG_FILES_LIST}"))
    return faults
