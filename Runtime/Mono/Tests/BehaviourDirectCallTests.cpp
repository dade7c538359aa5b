// The per-frame walk calls a started script component's Update straight from its manager record.
// These tests hold what that relies on: a behaviour is listed only while enabled and active, so the
// walk need not check again; whatever changes the behaviour's script object disarms the record; and
// a direct call keeps the guarantees of a call of its own (exceptions logged with the behaviour,
// nothing freed during the call, nothing left on the shadow stack).
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace MonoTests
{
using testing::ElementsAre;

namespace
{
::MonoBehaviour* NativeOf(const QuarnEngine::Object& self)
{
    return static_cast<::MonoBehaviour*>(self.GetCachedPtr());
}

// The action the Meddler runs in its Update; cleared by the fixture.
std::function<void(Meddler&)> s_MeddlerAction;

class BehaviourDirectCalls : public MonoFixture
{
protected:
    void SetUp() override
    {
        MonoFixture::SetUp();
        Meddler::s_Action = [](Meddler& self)
        {
            if (s_MeddlerAction)
                s_MeddlerAction(self);
        };
    }
    void TearDown() override
    {
        s_MeddlerAction = nullptr;
        Meddler::s_Action = nullptr;
        MonoFixture::TearDown();
    }
    // Frame 2 starts them (their first Update arms the record); frame 3 on, the walk calls directly.
    void RunUntilDirect() { RunFrame(); }
    // That frame's events without the fixed-step and late calls.
    std::vector<std::string> FrameUpdates(int frame) const
    {
        return EventsWithout(EventsWithout(EventsOfFrame(frame), "Fixed"), "Late");
    }
};
} // namespace

TEST_F(BehaviourDirectCalls, FirstUpdateArmsTheRecordAndLaterFramesCallDirectly)
{
    ::MonoBehaviour* probe = AddScript<Probe>(*MakeGameObject("P"));
    EXPECT_FALSE(probe->HasDirectUpdateCall(0));
    RunUntilDirect();
    EXPECT_TRUE(probe->HasDirectUpdateCall(0));
    EXPECT_TRUE(probe->HasDirectUpdateCall(1)); // LateUpdate
    RunFrames(2);
    EXPECT_TRUE(probe->HasDirectUpdateCall(2)); // FixedUpdate, once a fixed step ran
    EXPECT_EQ(InstanceOf<Probe>(probe)->m_UpdateCount, 3);
    EXPECT_EQ(InstanceOf<Probe>(probe)->m_StartCount, 1);
    EXPECT_THAT(EventsWithout(EventsOfFrame(4), "Fixed"), ElementsAre("P:Update", "P:LateUpdate"));
}

// Every way a listed behaviour stops being enabled-and-active takes it out of the lists, so the
// direct calls (which check neither) never reach it; coming back lists it anew, unarmed.
TEST_F(BehaviourDirectCalls, BehaviourLeavesTheListsWheneverItStopsBeingEnabledAndActive)
{
    struct Case
    {
        const char* name;
        std::function<void(GameObject& parent, GameObject& object, ::MonoBehaviour& behaviour)> leave;
        std::function<void(GameObject& parent, GameObject& object, ::MonoBehaviour& behaviour)> comeBack;
    };
    const Case cases[] = {
        {"disabled", [](GameObject&, GameObject&, ::MonoBehaviour& b) { b.SetEnabled(false); },
         [](GameObject&, GameObject&, ::MonoBehaviour& b) { b.SetEnabled(true); }},
        {"object deactivated", [](GameObject&, GameObject& o, ::MonoBehaviour&) { o.Deactivate(DeactivateOperation::Normal); },
         [](GameObject&, GameObject& o, ::MonoBehaviour&) { o.Activate(); }},
        {"parent deactivated", [](GameObject& p, GameObject&, ::MonoBehaviour&) { p.Deactivate(DeactivateOperation::Normal); },
         [](GameObject& p, GameObject&, ::MonoBehaviour&) { p.Activate(); }},
        {"moved under an inactive parent",
         [](GameObject& p, GameObject& o, ::MonoBehaviour&)
         {
             p.Deactivate(DeactivateOperation::Normal);
             o.QueryTransform()->SetParent(p.QueryTransform());
         },
         [](GameObject&, GameObject& o, ::MonoBehaviour&) { o.QueryTransform()->SetParent(nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* parent = MakeGameObject("Parent");
        GameObject* object = MakeGameObject("Child");
        if (std::string(c.name) != "moved under an inactive parent")
            object->QueryTransform()->SetParent(parent->QueryTransform());
        ::MonoBehaviour* behaviour = AddScript<Probe>(*object);
        RunUntilDirect();
        ASSERT_TRUE(behaviour->HasDirectUpdateCall(0));
        const int updates = InstanceOf<Probe>(behaviour)->m_UpdateCount;

        c.leave(*parent, *object, *behaviour);
        EXPECT_FALSE(behaviour->IsAddedToManager());
        EXPECT_FALSE(behaviour->HasDirectUpdateCall(0));
        EXPECT_EQ(GetBehaviourManager()->GetNodeCount(0), 0u);
        RunFrames(2);
        EXPECT_EQ(InstanceOf<Probe>(behaviour)->m_UpdateCount, updates);

        c.comeBack(*parent, *object, *behaviour);
        EXPECT_TRUE(behaviour->IsAddedToManager());
        EXPECT_FALSE(behaviour->HasDirectUpdateCall(0));
        RunFrame();
        EXPECT_EQ(InstanceOf<Probe>(behaviour)->m_UpdateCount, updates + 1);
        EXPECT_TRUE(behaviour->HasDirectUpdateCall(0));

        DestroyObjectHighLevel(object);
        DestroyObjectHighLevel(parent);
        RunFrame();
        EXPECT_EQ(GetBehaviourManager()->GetNodeCount(0), 0u);
    }
}

TEST_F(BehaviourDirectCalls, DeactivatingALaterBehavioursObjectDuringTheWalkPreventsItsCall)
{
    AddScript<Meddler>(*MakeGameObject("M"));
    GameObject* victim = MakeGameObject("Victim");
    AddScript<Probe>(*victim);
    AddScript<Probe>(*MakeGameObject("After"));
    RunUntilDirect();
    s_MeddlerAction = [victim](Meddler&) { victim->Deactivate(DeactivateOperation::Normal); };
    RunFrame();
    EXPECT_THAT(FrameUpdates(3), ElementsAre("M:Update", "Victim:OnDisable", "After:Update"));
}

TEST_F(BehaviourDirectCalls, BehaviourDestroyedInItsOwnDirectUpdateStaysReadableUntilTheSafePoint)
{
    AddScript<Meddler>(*MakeGameObject("M"));
    AddScript<Probe>(*MakeGameObject("After"));
    RunUntilDirect();
    s_MeddlerAction = [](Meddler& self)
    {
        s_MeddlerAction = nullptr;
        DestroyObjectHighLevel(NativeOf(self)->GetGameObjectPtr());
        // The native object is gone; the script object the walk is calling is not.
        Record::Add(&self, self.GetCachedPtr() == nullptr ? "after destroy" : "native object still there");
    };
    RunFrame();
    EXPECT_THAT(FrameUpdates(3), ElementsAre("M:Update", "<gone>:after destroy", "After:Update"));
    RunFrame();
    EXPECT_THAT(FrameUpdates(4), ElementsAre("After:Update"));
}

// Records of different scripts alternate in one run: each direct call runs in a frame named for its own
// script's method, whichever method the record before it had.
TEST_F(BehaviourDirectCalls, DirectCallsOfAlternatingScriptsEachRunUnderTheirOwnMethod)
{
    std::vector<::MonoBehaviour*> behaviours;
    for (const char* name : {"P1", "M1", "P2", "M2"})
    {
        GameObject* object = MakeGameObject(name);
        behaviours.push_back(name[0] == 'P' ? AddScript<Probe>(*object) : AddScript<Meddler>(*object));
    }
    RunUntilDirect();
    for (const ::MonoBehaviour* behaviour : behaviours)
        ASSERT_TRUE(behaviour->HasDirectUpdateCall(0));
    std::vector<std::string> innermost;
    s_MeddlerAction = [&innermost](Meddler&)
    {
        const std::string trace = ScriptRuntime::CaptureStackTrace()->ToUtf8();
        innermost.push_back(trace.substr(0, trace.find('\n')));
    };
    RunFrame();
    EXPECT_THAT(FrameUpdates(3), ElementsAre("P1:Update", "M1:Update", "P2:Update", "M2:Update"));
    ASSERT_EQ(innermost.size(), 2u);
    for (const std::string& frame : innermost)
        EXPECT_THAT(frame, testing::HasSubstr("Meddler:Update")) << frame;
}

TEST_F(BehaviourDirectCalls, ExceptionInADirectCallIsLoggedWithTheBehaviourAndLeavesNoFrameBehind)
{
    ::MonoBehaviour* thrower = AddScript<Thrower>(*MakeGameObject("Thrower"));
    AddScript<Probe>(*MakeGameObject("After"));
    RunFrames(3);
    ASSERT_TRUE(thrower->HasDirectUpdateCall(0));
    int logged = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        logged += entry.type == LogType::Exception && entry.instanceID == thrower->GetInstanceID() ? 1 : 0;
    EXPECT_EQ(logged, 3);
    EXPECT_THAT(FrameUpdates(4), ElementsAre("Thrower:Update", "After:Update"));
    EXPECT_EQ(ScriptRuntime::GetShadowStackDepth(), 0);
    EXPECT_EQ(ScriptRuntime::GetScriptCallDepth(), 0);
}

// The failing call's behaviour is gone by the time its exception is logged: the walk reads nothing of
// it (the address sanitizer would show it), logs once and goes on.
TEST_F(BehaviourDirectCalls, UpdateThatDestroysItsBehaviourAndThrowsIsLoggedOnceAndTheWalkGoesOn)
{
    for (const bool direct : {false, true})
    {
        SCOPED_TRACE(direct ? "direct call" : "first call");
        m_Log.Clear();
        Record::s_Events.clear();
        s_MeddlerAction = nullptr;
        ::MonoBehaviour* meddler = AddScript<Meddler>(*MakeGameObject("M"));
        const int32_t meddlerID = meddler->GetInstanceID();
        GameObject* after = MakeGameObject("After");
        AddScript<Probe>(*after);
        if (direct)
            RunUntilDirect();
        s_MeddlerAction = [](Meddler& self)
        {
            s_MeddlerAction = nullptr;
            DestroyObjectHighLevel(NativeOf(self)->GetGameObjectPtr());
            ScriptRuntime::ThrowInvalidOperation("destroyed, then failed");
        };
        RunFrame();
        int exceptions = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            if (entry.type != LogType::Exception)
                continue;
            ++exceptions;
            // The first call names the behaviour it read before calling; a direct call, whose record
            // holds no behaviour, names none once the behaviour is gone.
            EXPECT_EQ(entry.instanceID, direct ? 0 : meddlerID);
        }
        EXPECT_EQ(exceptions, 1);
        EXPECT_THAT(EventsWithout(FrameUpdates(Record::s_Frame), "Start"), ElementsAre("M:Update", "After:Update"));
        DestroyObjectHighLevel(after);
    }
}

// A released or replaced script object must never be called through a record armed with it: the
// release disarms, and the freed object would show under the address sanitizer.
TEST_F(BehaviourDirectCalls, ReleasingTheScriptObjectDisarmsTheRecord)
{
    ::MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("P"));
    RunUntilDirect();
    ASSERT_TRUE(behaviour->HasDirectUpdateCall(0));
    behaviour->ReleaseScriptInstance();
    EXPECT_FALSE(behaviour->HasDirectUpdateCall(0));
    RunFrames(2); // past a safe point, where the released object goes
    EXPECT_THAT(EventsOfFrame(4), ElementsAre());
}
} // namespace MonoTests
