#!/usr/bin/env python3
"""Checks the house rules that a reader can check by pattern: names rather than numbers for the game's
states, types and modes, errors one way, operators written as operators, and no row of bare booleans.

- game-number: a level state, link type, segment mode, level kind, progress status, vehicle kind or body
  type compared against (or passed as) a bare number in the game's code (Game/): the names are in
  Game/LevelState/LevelStates.h, LevelKinds.h, LevelStatuses.h, Game/LevelRuntime/LinkTypes.h,
  VehicleKinds.h and GamePhysics::BodyTypes.
- plain-assert: `assert(` or <cassert> outside test code: QUARN_ASSERT (Runtime/Logging/ErrorMacros.h).
- log-then-return: an `if` whose block is one log call and a return: QUARN_FAIL_RETURN_IF and its family.
- operator-call: a call of an operator method where C++ spells the operator (an engine object's existence
  test, a game event's subscription, vector arithmetic outside the vector types' own files).
- bare-booleans: a call passing three `true`/`false` literals in a row: an options struct or named flags.
Hand-written event accessors are refused by the registration generator (scripts/check-generated).

Usage: check_code_rules.py [--root REPO]
Exit status 0 when the tree passes, 1 with one line per fault ("file:line: rule: text") otherwise.
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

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
BARE_BOOLEANS = re.compile(r"\w\s*\((?:[^(){};]*,)?\s*(?:true|false)\s*,\s*(?:true|false)\s*,\s*(?:true|false)\b")
LOG_CALL = re.compile(r"(?:ErrorString|ErrorStringObject|WarningString|WarningStringObject|LogWithMode)\s*\(")
IF_BLOCK = re.compile(r"^[ \t]*if \((?P<cond>.*)\)\s*\n[ \t]*\{\s*\n(?P<first>[^\n]*)\n(?P<rest>(?:[^\n]*\n){0,6}?)"
                      r"[ \t]*\}", re.M)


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


def _log_then_return(text):
    """Line numbers of if-blocks holding exactly one log statement and a return."""
    for match in IF_BLOCK.finditer(text):
        block = match.group("first") + "\n" + match.group("rest")
        statements = [s.strip() for s in re.split(r";[ \t]*\n", block.strip()) if s.strip()]
        if len(statements) == 2 and LOG_CALL.match(statements[0]) and re.match(r"return\b", statements[1]):
            yield text.count("\n", 0, match.start()) + 1


def check(root):
    faults = []
    for name in _files(root):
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
                faults.append(f"{name}:{number}: bare-booleans: {raw.strip()}")
        if not name.startswith("Runtime/Logging/"):
            for number in _log_then_return(text):
                faults.append(f"{name}:{number}: log-then-return: use QUARN_FAIL_RETURN_IF or its family")
    return faults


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
