#!/usr/bin/env python3
"""Checks the house rules that a reader can check by pattern: names rather than numbers for the game's
states, types and modes, errors one way, operators written as operators, and no row of bare booleans.

- game-number: a level state, link type, segment mode, level kind, progress status, vehicle kind or body
  type compared against (or passed as) a bare number in the game's code (Game/): the names are in
  Game/LevelState/LevelState.h, Game/LevelCatalog/LevelKinds.h, LevelStatuses.h, Game/BridgeData/LinkTypes.h,
  VehicleKinds.h and GamePhysics::BodyTypes.
- plain-assert: `assert(` or <cassert> outside test code: QUARN_ASSERT (Runtime/Logging/ErrorMacros.h).
- log-then-return: a log call and a return that are an `if`'s branch or its `else`, or that follow an early
  return (`if (fine) return a; log; return b;`), in engine code outside Runtime/Logging/: QUARN_FAIL_RETURN_IF
  and its family (read from the parse: parsed_rules.py; kept sites: log_then_return_kept.txt).
- opening-comment: a file's opening comment block longer than 8 lines, outside the headers that describe
  a format, and beyond its listed length for a file of opening_comments_over.txt (read from the lexer's
  tokens: parsed_rules.py).
- long-function: a function whose body is longer than 200 lines; long_functions_kept.txt lists the ones kept
  (a routine whose steps read as one), each held to its length (read from the parse: parsed_rules.py).
- long-file: a file longer than 1,000 lines; long_files_kept.txt lists the ones kept, each held to its length.
- operator-call: a call of an operator method where C++ spells the operator (an engine object's existence
  test, a game event's subscription, vector arithmetic outside the vector types' own files).
- bare-booleans: a call passing two `true`/`false` literals in a row: an options record or named flags.
  bare_booleans_kept.txt lists the files that keep such calls, each with its count and the reason; a listed
  file whose count grows, falls or reaches nothing fails (the list only shrinks).
Hand-written event accessors are refused by the registration generator (scripts/check-generated).

Usage: check_code_rules.py [--root REPO]
Exit status 0 when the tree passes, 1 with one line per fault ("file:line: rule: text") otherwise.
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import parsed_rules  # noqa: E402

CODE_SUFFIXES = (".cpp", ".h")
SKIPPED_PARTS = ("Tests", "Generated", "build", "bench")

_STATE = r"(?:\bstate|\bprevious|\bresumeState|\bnewState|get_State\(\))"
_LINK = r"(?:\bLinkType|\blinkType|\bsegmentMode|GetMode\(\)|GetKind\(\)|->kind|\.kind)"
_OTHER = r"(?:\bstatus|\bvehicleKind|[bB]odyType(?:\(\))?)"
GAME_NUMBER = re.compile(rf"(?:{_STATE}|{_LINK}|{_OTHER})\s*(?:==|!=|<=|>=|<|>)\s*-?\d+\b|ChangeState\(\s*\d"
                         r"|HasStatus\((?:[^(),]+,\s*)?\d|SetStatus\([^(),]+,\s*\d|set_[bB]odyType\(\s*\d")
PLAIN_ASSERT = re.compile(r"(?:^|[^\w.])assert\s*\(|#\s*include\s*<(?:cassert|assert\.h)>")
OPERATOR_CALL = re.compile(r"\bObject::op_Implicit\(|\b\w*Event\w*::op_(?:Addition|Subtraction)\(")
VECTOR_OPERATOR_CALL = re.compile(r"\b(?:Vector2|Vector3|Vector4|Vector2Int|Quaternion|Color|Matrix4x4)::op_"
                                  r"(?:Addition|Subtraction|Multiply|Division|UnaryNegation|Equality|Inequality)\(")
OPERATOR_DEFINITION = re.compile(r"^\s*(?!return\b)[\w:<>]+\s+[\w:]+::op_\w+\(")
BARE_BOOLEANS = re.compile(r"\w\s*\((?:[^(){};]*,)?\s*(?:true|false)\s*,\s*(?:true|false)\b")
BARE_BOOLEANS_LIST = "Tools/CodeRulesCheck/bare_booleans_kept.txt"


def _files(root):
    listed = subprocess.run(["git", "ls-files", "--", "*.cpp", "*.h"], cwd=root, capture_output=True, text=True)
    names = listed.stdout.split() if listed.returncode == 0 else [
        str(p.relative_to(root)) for p in Path(root).rglob("*") if p.suffix in CODE_SUFFIXES]
    for name in sorted(names):
        parts = Path(name).parts
        if any(part in SKIPPED_PARTS for part in parts) or parts[0] == "Tools":
            continue
        yield name


def _strip_comments(line):
    return re.sub(r"//.*$", "", re.sub(r'"(?:\\.|[^"\\])*"', '""', line))


def _fault_order(fault):
    name, number, _ = fault.split(":", 2)
    return name, int(number)


def _kept_bare_booleans(root):
    """{file: count} of the bare-booleans list, whose lines are `file count reason`."""
    kept = {}
    path = Path(root) / BARE_BOOLEANS_LIST
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                name, count, _reason = line.split(maxsplit=2)
                kept[name] = int(count)
    return kept


def _bare_booleans(root, sites):
    """Faults of the call sites ({file: [(line, text)]}) that pass two literal booleans in a row, against the
    kept list: an unlisted file's every site, a listed file whose count differs from its line."""
    kept = _kept_bare_booleans(root)
    faults = []
    for name, found in sorted(sites.items()):
        if name not in kept:
            faults += [f"{name}:{number}: bare-booleans: {text}" for number, text in found]
        elif len(found) > kept[name]:
            faults.append(f"{name}:{found[0][0]}: bare-booleans: {len(found)} calls pass two literal booleans in a "
                          f"row, {kept[name]} kept in {BARE_BOOLEANS_LIST}: name the new call's flags")
    for name, count in sorted(kept.items()):
        found = len(sites.get(name, []))
        if found < count:
            faults.append(f"{name}:1: bare-booleans: {found} calls pass two literal booleans in a row, {count} "
                          f"kept: lower its count in {BARE_BOOLEANS_LIST} (drop the line at none, or the file gone)")
    return faults


def check(root):
    faults = []
    names = list(_files(root))
    bare = {}
    for name in names:
        text = (Path(root) / name).read_text(encoding="utf-8", errors="replace")
        in_game = name.startswith("Game/")
        for number, raw in enumerate(text.splitlines(), 1):
            line = _strip_comments(raw)
            if in_game and GAME_NUMBER.search(line):
                faults.append(f"{name}:{number}: game-number: {raw.strip()}")
            if PLAIN_ASSERT.search(line) and "static_assert" not in line:
                faults.append(f"{name}:{number}: plain-assert: {raw.strip()}")
            vector_call = VECTOR_OPERATOR_CALL.search(line) and not name.startswith("ScriptAPI/")
            if (OPERATOR_CALL.search(line) or vector_call) and not OPERATOR_DEFINITION.search(line):
                faults.append(f"{name}:{number}: operator-call: {raw.strip()}")
            if BARE_BOOLEANS.search(line):
                bare.setdefault(name, []).append((number, raw.strip()))
    faults += _bare_booleans(root, bare)
    engine = [name for name in names if not name.startswith("Runtime/Logging/")]
    for name, number, problem in parsed_rules.log_then_return(root, engine):
        faults.append(f"{name}:{number}: log-then-return: {problem}")
    for name, number, problem in parsed_rules.opening_comment(root, names):
        faults.append(f"{name}:{number}: opening-comment: {problem}")
    for name, number, problem in parsed_rules.long_functions(root, names):
        faults.append(f"{name}:{number}: long-function: {problem}")
    for name, number, problem in parsed_rules.long_files(root, names):
        faults.append(f"{name}:{number}: long-file: {problem}")
    return sorted(faults, key=_fault_order)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    args = parser.parse_args(argv)
    faults = check(args.root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"code rules check: {len(faults)} fault(s)")
        return 1
    print("code rules check: the tree follows the checked rules")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
