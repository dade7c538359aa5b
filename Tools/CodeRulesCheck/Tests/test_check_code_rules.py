"""The code rules check on small trees: each rule's fault and the near miss it must let pass."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from check_code_rules import check  # noqa: E402

LOG_THEN_RETURN = """bool Open(const char* path)
{
    if (path == nullptr)
    {
        ErrorString("no path");
        return false;
    }
    return true;
}
"""
LOG_THEN_MORE = """bool Open(const char* path)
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
        ("Runtime/Misc/A.cpp", "bool kFlags[3] = {true, false, true};", None),
        ("Runtime/Misc/A.cpp", LOG_THEN_RETURN, "log-then-return"),
        ("Runtime/Misc/A.cpp", LOG_THEN_MORE, None),
        ("Runtime/Logging/A.cpp", LOG_THEN_RETURN, None),  # the macros' own area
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
                    self.assertIn(f": {rule}:", faults[0])


if __name__ == "__main__":
    unittest.main()
