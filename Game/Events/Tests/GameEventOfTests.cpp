// The game events with arguments: the arguments reach every callback in list order, the count is read
// afresh while raising, removal takes the first equal callback, and a throwing callback ends the raise.
#include "Game/Events/GameEventOf.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <string>

namespace GameTests
{
using ScriptRuntime::Ref;

namespace PairEventTests // named: the unity build joins this file with the parameterless event's tests
{
using PairEvent = Brenvik::GameEvent2<int32_t, int32_t>;
using Pair = PairEvent::Callback;

std::string s_Runs;
Ref<PairEvent> s_PairEvent;

void RunB(int32_t first, int32_t second)
{
    s_Runs += "B" + std::to_string(first) + std::to_string(second);
}
void RunA(int32_t first, int32_t second)
{
    s_Runs += "A" + std::to_string(first) + std::to_string(second);
    if (first == 9)
        ScriptRuntime::ThrowInvalidOperation("A refuses 9");
    if (first == 7)
        PairEvent::op_Addition(s_PairEvent, Pair::Static<&RunB>()); // runs in this pass
}

} // namespace PairEventTests

using GameEventOfTest = ScriptAPIFixtures::ScriptAPIFixture;

TEST_F(GameEventOfTest, RaisePassesItsArgumentsInListOrderWhenTheListChanges)
{
    using namespace PairEventTests;
    s_PairEvent = ScriptRuntime::New<PairEvent>(100);
    PairEvent::op_Addition(s_PairEvent, Pair::Static<&RunA>());
    PairEvent::op_Addition(s_PairEvent, Pair::Static<&RunB>());
    PairEvent::op_Addition(s_PairEvent, Pair::Static<&RunA>());
    s_Runs.clear();
    s_PairEvent->Raise(1, 2);
    EXPECT_EQ(s_Runs, "A12B12A12");
    PairEvent::op_Subtraction(s_PairEvent, Pair::Static<&RunA>()); // the first A
    s_Runs.clear();
    s_PairEvent->Raise(7, 3);
    EXPECT_EQ(s_Runs, "B73A73B73") << "added while raising: runs in the same pass";
    s_Runs.clear();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { s_PairEvent->Raise(9, 0); }).className, "InvalidOperationException");
    EXPECT_EQ(s_Runs, "B90A90") << "the throw ends the raise";
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { ScriptRuntime::New<PairEvent>(-1); }).className,
              "ArgumentOutOfRangeException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { PairEvent::op_Addition(Ref<PairEvent>(), Pair::Static<&RunA>()); })
                  .className,
              "NullReferenceException");
    s_PairEvent = nullptr;
}
} // namespace GameTests
