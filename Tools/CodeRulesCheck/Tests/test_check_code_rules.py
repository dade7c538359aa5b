"""The code rules check on small trees: each rule's fault and the near miss it must let pass."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from check_code_rules import check  # noqa: E402

LOG = '#include "Runtime/Logging/ErrorMacros.h"\n#include <string>\nstd::string Format(const char* format, ...);\nvoid Reset();\n'
LOG_THEN_RETURN = LOG + """bool Open(const char* path)
{
    if (path == nullptr)
    {
        ErrorString("no path");
        return false;
    }
    return true;
}
"""
# Wrapped as a formatter leaves a long message: one statement over several lines, the brace on the if's line.
LOG_THEN_RETURN_WRAPPED = LOG + """bool Open(const char* path, int size) {
    if (size < 0) {
        WarningString(Format("The file '%s' declares a negative size %d and cannot be opened",
                             path, size)
                          .c_str());
        return false; }
    return true;
}
"""
LOG_THEN_RETURN_UNBRACED = LOG + """void* Hooks(void* hooks)
{
    if (hooks == nullptr)
        ErrorString("no hooks before the engine has started");
    return hooks;
}
"""
LOG_THEN_MORE = LOG + """bool Open(const char* path)
{
    if (path == nullptr)
    {
        ErrorString("no path");
        Reset();
        return false;
    }
    return true;
}
"""
LOG_THEN_ELSE = LOG + """bool Open(const char* path)
{
    if (path == nullptr)
        ErrorString("no path");
    else
        Reset();
    return true;
}
"""
MACRO_FORM = LOG + """bool Open(const char* path)
{
    QUARN_FAIL_RETURN_IF(path == nullptr, false, "no path");
    QUARN_WARN_RETURN_VOID_IF(false, "unused");
    return true;
}
"""
# The refusal written after an early return of the good case: `if (fine) return a; log; return b;`.
AFTER_EARLY_RETURN = LOG + """bool Open(const char* path)
{
    if (path != nullptr)
        return true;
    ErrorString("no path");
    return false;
}
"""
AFTER_EARLY_RETURN_BLOCK = LOG + """bool Open(const char* path)
{
    if (path != nullptr)
    {
        Reset();
        return true;
    }
    const std::string message = Format("no path for %d", 1);
    WarningString(message.c_str());
    return false;
}
"""
AFTER_EARLY_RETURN_IN_LAMBDA = LOG + """bool Open(int count)
{
    auto tooSmall = [&](int wanted) {
        if (count >= wanted)
            return false;
        ErrorString("too small");
        return true;
    };
    return !tooSmall(3);
}
"""
# The message built in the branch before it is logged.
BRANCH_WITH_MESSAGE = LOG + """bool Open(const char* path)
{
    if (path == nullptr)
    {
        const std::string message = Format("no path");
        ErrorString(message.c_str());
        return false;
    }
    return true;
}
"""
ELSE_REFUSES = LOG + """bool Open(const char* path)
{
    if (path != nullptr)
    {
        Reset();
    }
    else
    {
        ErrorString("no path");
        return false;
    }
    return true;
}
"""
HAND_WRITTEN_UNLIKELY = LOG + """void Open(const char* path)
{
    if (path == nullptr) [[unlikely]]
    {
        ErrorString("no path");
        return;
    }
    Reset();
}
"""
# Near misses: a report that is not a refusal, the fall-through of a search, cleaning up before the log,
# an early return that leaves the log to an else, and a refusal with no condition.
AFTER_EARLY_RETURN_MESSAGE = LOG + """bool Open(const char* path)
{
    if (path == nullptr)
        return false;
    LogString("opening");
    return true;
}
"""
AFTER_SEARCH = LOG + """int Find(const int* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] == 3)
            return i;
    ErrorString("no 3");
    return -1;
}
"""
CLEAN_UP_THEN_LOG = LOG + """bool Open(const char* path)
{
    if (path == nullptr)
    {
        Reset();
        ErrorString("no path");
        return false;
    }
    return true;
}
"""
AFTER_IF_ELSE = LOG + """bool Open(const char* path)
{
    if (path != nullptr)
        return true;
    else
        Reset();
    ErrorString("no path");
    return false;
}
"""
AFTER_IF_THAT_STAYS = LOG + """bool Open(const char* path)
{
    if (path != nullptr)
        Reset();
    ErrorString("no path");
    return false;
}
"""
UNCONDITIONAL = LOG + """void* Address()
{
    ErrorString("this reader holds no memory");
    return nullptr;
}
"""
LONG_OPENING = "#pragma once\n" + "".join(f"// line {n} of what the header is for\n" for n in range(9)) + "struct A;\n"
EIGHT_LINE_OPENING = "#pragma once\n" + "".join(f"// line {n}\n" for n in range(8)) + "\n// a later block\n// apart\n"
LONG_OPENING_BLOCK = "/* one\n two\n three\n four\n five\n six\n seven\n eight\n nine */\nstruct A;\n"


class CodeRules(unittest.TestCase):
    CASES = [
        # (file, text, the rule it breaks or None)
        ("Game/LevelRuntime/A.cpp", "return state == 2 || state == 9;", "game-number"),
        ("Game/LevelRuntime/A.cpp", "if (link->LinkType != 3)", "game-number"),
        ("Game/LevelRuntime/A.cpp", "if (segment->GetMode() == 1)", "game-number"),
        ("Game/LevelState/A.cpp", "if (level->kind == 1)", "game-number"),
        ("Game/LevelState/A.cpp", "ChangeState(7, true);", "game-number"),
        ("Game/LevelState/A.cpp", "if (status == 2)", "game-number"),
        ("Game/LevelState/A.cpp", "return IsUnlocked() && !HasStatus(1);", "game-number"),
        ("Game/LevelState/A.cpp", "store->SetStatus(entry->id, 1, false);", "game-number"),
        ("Game/Session/A.cpp", "if (vehicleKind == 3)", "game-number"),
        ("Game/PhysicsComponents/A.cpp", "if (body->get_BodyType() != 0)", "game-number"),
        ("Game/LevelRuntime/A.cpp", "body->set_bodyType(2);", "game-number"),
        ("Game/LevelState/A.cpp", "return !HasStatus(LevelStatuses::kSolved);", None),
        ("Game/LevelState/A.cpp", "if (statusCount == 2)", None),
        ("Game/LevelRuntime/A.cpp", "return LevelStates::IsBuilding(state);", None),
        ("Game/LevelRuntime/A.cpp", "if (count == 2)", None),
        ("Game/LevelRuntime/A.cpp", "// state == 2 is building", None),
        ("Runtime/Misc/A.cpp", "return state == 2;", None),  # not the game's states
        ("Runtime/Misc/A.cpp", "    assert(ready);", "plain-assert"),
        ("Classes/A.cpp", "#include <cassert>", "plain-assert"),
        ("Runtime/Misc/A.cpp", "static_assert(sizeof(int) == 4);", None),
        ("Runtime/Misc/A.cpp", "QUARN_ASSERT(ready);", None),
        ("Runtime/Misc/Tests/ATests.cpp", "assert(ready);", None),
        ("Game/Input/A.cpp", "if (!Object::op_Implicit(camera))", "operator-call"),
        ("Game/Input/A.cpp", "GameEvent::op_Addition(stepper->afterStep, callback);", "operator-call"),
        ("Game/Camera/A.cpp", "return Vector2::op_Subtraction(a, b);", "operator-call"),
        ("ScriptAPI/Core/Vector2.cpp", "Vector2 Vector2::op_Subtraction(Vector2 a, Vector2 b)", None),  # the definition
        ("Game/Camera/A.cpp", "return a - b;", None),
        ("Game/LevelRuntime/A.cpp", "CreateLink(type, 0, true, false, false, start, end);", "bare-booleans"),
        ("Game/LevelRuntime/A.cpp", "CreateLink(type, 0, {.preview = true}, start, end);", None),
        ("Game/Bridge/A.cpp", "FindJointAt(false, false, exclude, point);", "bare-booleans"),  # two in a row
        ("Runtime/Misc/A.cpp", "LoadScene(name, true, -1.0f);", None),  # one literal boolean
        ("Runtime/Misc/A.cpp", "Place(true, count, false);", None),  # not in a row
        ("Runtime/Misc/A.cpp", "bool kFlags[3] = {true, false, true};", None),
        ("Runtime/Misc/A.cpp", LOG_THEN_RETURN, "log-then-return"),
        ("Runtime/Misc/A.cpp", LOG_THEN_RETURN_WRAPPED, "log-then-return"),
        ("Game/LevelData/A.cpp", LOG_THEN_RETURN_UNBRACED, "log-then-return"),
        ("Runtime/Misc/A.cpp", AFTER_EARLY_RETURN, "an early return, then a log"),
        ("Runtime/Misc/A.cpp", AFTER_EARLY_RETURN_BLOCK, "an early return, then a log"),
        ("Runtime/Misc/A.cpp", AFTER_EARLY_RETURN_IN_LAMBDA, "an early return, then a log"),
        ("Runtime/Misc/A.cpp", BRANCH_WITH_MESSAGE, "an if whose branch logs"),
        ("Runtime/Misc/A.cpp", ELSE_REFUSES, "an else that logs"),
        ("Runtime/Misc/A.cpp", HAND_WRITTEN_UNLIKELY, "an if whose branch logs"),
        ("Runtime/Misc/A.cpp", AFTER_EARLY_RETURN_MESSAGE, None),
        ("Runtime/Misc/A.cpp", AFTER_SEARCH, None),
        ("Runtime/Misc/A.cpp", CLEAN_UP_THEN_LOG, None),
        ("Runtime/Misc/A.cpp", AFTER_IF_ELSE, None),
        ("Runtime/Misc/A.cpp", AFTER_IF_THAT_STAYS, None),
        ("Runtime/Misc/A.cpp", UNCONDITIONAL, None),
        ("Runtime/Misc/A.cpp", LOG_THEN_MORE, None),
        ("Runtime/Misc/A.cpp", LOG_THEN_ELSE, None),
        ("Runtime/Misc/A.cpp", MACRO_FORM, None),
        ("Runtime/Logging/A.cpp", LOG_THEN_RETURN, None),  # the macros' own area
        ("Runtime/Misc/A.h", LONG_OPENING, "opening-comment"),
        ("Runtime/Misc/A.h", LONG_OPENING_BLOCK, "opening-comment"),
        ("Runtime/Misc/A.h", EIGHT_LINE_OPENING, None),
        ("Game/LevelData/FieldValueStream.h", LONG_OPENING, None),  # describes a format
    ]

    def test_each_rule_flags_its_fault_and_passes_the_near_miss(self):
        for path, text, rule in self.CASES:
            with self.subTest(path=path, text=text):
                with tempfile.TemporaryDirectory() as root:
                    file = Path(root) / path
                    file.parent.mkdir(parents=True)
                    file.write_text(text + "\n")
                    faults = check(root)
                if rule is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(f"{path}:", faults[0])
                    if rule.startswith("an "):  # a log-then-return form, named by its message
                        self.assertIn(f": log-then-return: {rule}", faults[0])
                    else:
                        self.assertIn(f": {rule}:", faults[0])
                    self.assertNotIn("does not parse", faults[0])

    def test_log_then_return_refuses_a_file_that_does_not_parse(self):
        with tempfile.TemporaryDirectory() as root:
            file = Path(root) / "Runtime/Misc/A.cpp"
            file.parent.mkdir(parents=True)
            file.write_text(LOG_THEN_RETURN.replace("return true;\n}", "return true;\n") + "\n")
            faults = check(root)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("Runtime/Misc/A.cpp:", faults[0])
        self.assertIn(": log-then-return: the file does not parse", faults[0])


    def test_log_then_return_keeps_a_listed_function_and_refuses_a_stale_line(self):
        cases = [  # (function the list keeps, fault expected)
            ("Open", None), ("Close", "Close keeps no log-then-return site")]
        for function, expected in cases:
            with self.subTest(function=function):
                with tempfile.TemporaryDirectory() as root:
                    kept = Path(root) / "Tools/CodeRulesCheck/log_then_return_kept.txt"
                    kept.parent.mkdir(parents=True)
                    kept.write_text(f"# why\nRuntime/Misc/A.cpp {function} the reason it stays\n")
                    file = Path(root) / "Runtime/Misc/A.cpp"
                    file.parent.mkdir(parents=True)
                    file.write_text(AFTER_EARLY_RETURN + "\n")
                    faults = check(root)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 2, faults)  # the site, and the line that keeps nothing
                    self.assertTrue(any(expected in fault for fault in faults), faults)

    def test_bare_booleans_hold_a_listed_file_to_its_count_and_refuse_a_stale_line(self):
        two = "Apply(false, false);\n"
        cases = [  # (calls in Runtime/Misc/A.cpp, listed count, fault expected)
            (2, 2, None), (3, 2, "3 calls pass two literal booleans in a row, 2 kept"),
            (1, 2, "lower its count"), (0, 2, "lower its count")]
        for calls, listed, expected in cases:
            with self.subTest(calls=calls, listed=listed):
                with tempfile.TemporaryDirectory() as root:
                    kept = Path(root) / "Tools/CodeRulesCheck/bare_booleans_kept.txt"
                    kept.parent.mkdir(parents=True)
                    kept.write_text(f"# why\nRuntime/Misc/A.cpp {listed} the reason they stay\n")
                    file = Path(root) / "Runtime/Misc/A.cpp"
                    file.parent.mkdir(parents=True)
                    file.write_text(two * calls)
                    faults = check(root)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn("Runtime/Misc/A.cpp:", faults[0])
                    self.assertIn(expected, faults[0])

    @staticmethod
    def lines_of(count):
        return "".join(f"int v{n} = {n};\n" for n in range(count))

    @staticmethod
    def function_of(body_lines, name="Long"):
        """A function whose body (its braces included) is body_lines lines long."""
        return f"int {name}(int a)\n{{\n" + "    a += 1;\n" * (body_lines - 3) + "    return a;\n}\n"

    def test_length_rules_refuse_a_long_function_or_file_and_hold_a_listed_one_to_its_length(self):
        cases = [  # (file, text, list file, its line, fault expected)
            ("Runtime/Misc/A.cpp", self.function_of(200), None, None, None),
            ("Runtime/Misc/A.cpp", self.function_of(201), None, None, "long-function: Long is 201 lines long, at most 200"),
            ("Runtime/Misc/A.h", "struct S\n{\n    int Get() const\n    {\n" + "        int a = 0;\n" * 199 + "        return 0;\n    }\n};\n",
             None, None, "long-function: S::Get is 202 lines long"),
            ("Runtime/Misc/A.cpp", self.function_of(230), "long_functions_kept.txt", "Runtime/Misc/A.cpp Long 230 why", None),
            ("Runtime/Misc/A.cpp", self.function_of(231), "long_functions_kept.txt", "Runtime/Misc/A.cpp Long 230 why",
             "Long is 231 lines long, at most 230"),
            ("Runtime/Misc/A.cpp", self.function_of(150), "long_functions_kept.txt", "Runtime/Misc/A.cpp Long 230 why",
             "Long is within 200 lines or gone"),
            ("Runtime/Misc/A.cpp", self.lines_of(1000), None, None, None),
            ("Runtime/Misc/A.cpp", self.lines_of(1001), None, None, "long-file: 1001 lines, at most 1000"),
            ("Runtime/Misc/A.cpp", self.lines_of(1100), "long_files_kept.txt", "Runtime/Misc/A.cpp 1100 why", None),
            ("Runtime/Misc/A.cpp", self.lines_of(1101), "long_files_kept.txt", "Runtime/Misc/A.cpp 1100 why",
             "1101 lines, at most 1100"),
            ("Runtime/Misc/A.cpp", self.lines_of(900), "long_files_kept.txt", "Runtime/Misc/A.cpp 1100 why",
             "within 1000 lines or gone"),
            ("Runtime/Misc/Tests/ATests.cpp", self.function_of(300), None, None, None),  # test code
        ]
        for path, text, listed, line, expected in cases:
            with self.subTest(path=path, lines=text.count("\n"), listed=line):
                with tempfile.TemporaryDirectory() as root:
                    if listed is not None:
                        kept = Path(root) / "Tools/CodeRulesCheck" / listed
                        kept.parent.mkdir(parents=True)
                        kept.write_text(f"# why\n{line}\n")
                    file = Path(root) / path
                    file.parent.mkdir(parents=True)
                    file.write_text(text)
                    faults = check(root)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(f"{path}:", faults[0])
                    self.assertIn(expected, faults[0])

    def test_opening_comment_holds_a_listed_file_to_its_length_and_refuses_a_stale_line(self):
        cases = [  # (comment lines of Runtime/Misc/A.h, listed length, fault expected)
            (9, 9, None), (10, 9, "10 lines, at most 9"), (8, 9, "drop its line"), (None, 9, "drop its line")]
        for lines, listed, expected in cases:
            with self.subTest(lines=lines, listed=listed):
                with tempfile.TemporaryDirectory() as root:
                    lists = Path(root) / "Tools/CodeRulesCheck/opening_comments_over.txt"
                    lists.parent.mkdir(parents=True)
                    lists.write_text(f"# why\nRuntime/Misc/A.h {listed}\n")
                    if lines is not None:
                        file = Path(root) / "Runtime/Misc/A.h"
                        file.parent.mkdir(parents=True)
                        file.write_text("#pragma once\n" + "// a line\n" * lines + "struct A;\n")
                    faults = check(root)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn("Runtime/Misc/A.h:", faults[0])
                    self.assertIn(expected, faults[0])


if __name__ == "__main__":
    unittest.main()
