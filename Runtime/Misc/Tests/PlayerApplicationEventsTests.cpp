// The player's application events reaching script code: the player loop's frame-started step runs the
// before-render list once a frame, after the behaviours' LateUpdate; a deep link stored in the player
// settings reaches the deep-link event.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/Tests/MiscScriptingManager.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/BeforeRenderCallbackList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace PlayerApplicationEventsTests
{
// Every test starts and ends with the player's own step table and no loop.
class PlayerBeforeRender : public testing::Test
{
protected:
    void SetUp() override
    {
        // The step table is shared by the whole process and RegisterPlayerCallbacks writes into
        // it, so its bytes are copied before a test changes them; TearDown copies them back.
        memcpy(&m_Saved, &GetPlayerLoopStepTable(), sizeof(m_Saved));
        FreePlayerLoops();
        g_LoopCalls.clear();
    }
    void TearDown() override
    {
        FreePlayerLoops();
        memcpy(&GetPlayerLoopStepTable(), &m_Saved, sizeof(m_Saved));
        g_LoopCalls.clear();
    }

    PlayerLoopStepTable m_Saved;
};

TEST_F(PlayerBeforeRender, RunsTheScriptListOncePerFrameAfterLateUpdate)
{
    LogCapture log;
    MiscTestScriptingManager* scripts = StartMiscScriptingManager();
    FakeLoopClock clock;
    ScopedTimeManager time;
    RegisterPlayerCallbacks();
    LoopTestBehaviour* behaviour = Object::Produce<LoopTestBehaviour>();
    behaviour->m_Label = "B";
    behaviour->AddToManager();
    // The callback appends to the same list as the behaviour's methods, so one comparison checks
    // both that it ran once and that it came after LateUpdate.
    ScriptRuntime::Ref<System::Action<>> action =
        System::Action<>::FromLambda([] { g_LoopCalls.push_back("BeforeRender"); });
    QuarnEngine::BeforeRenderCallbackList::Add(0, action);
    // Three frames, with the list emptied before each, tell "once a frame" from "once in all".
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        g_LoopCalls.clear();
        PlayerLoop();
        clock.Advance(0.02);
        std::vector<std::string> calls; // the fixed steps due vary with the clock: left out
        for (const std::string& call : g_LoopCalls)
            if (call.rfind("FixedUpdate", 0) != 0)
                calls.push_back(call);
        EXPECT_EQ(calls, (std::vector<std::string>{"Update:B", "LateUpdate:B", "BeforeRender"}));
    }
    // The list outlives the test, so the callback has to be taken out or later frames in this
    // process would still call it. The result also shows that running a callback does not remove
    // it.
    EXPECT_TRUE(QuarnEngine::BeforeRenderCallbackList::Remove(action));
    // The list nodes are members of the behaviour, so it leaves the managers before it is
    // destroyed.
    behaviour->RemoveFromManager();
    DestroySingleObject(behaviour);
    DestroySingleObject(scripts);
    ScriptingReachSafePoint();
}
TEST(PlayerDeepLink, ReachesTheScriptEventAndAHandlerThatRaisesIsLoggedWithTheURLKept)
{
    LogCapture log;
    MiscTestScriptingManager* scripts = StartMiscScriptingManager();
    ScopedSettings<PlayerSettings> settings;
    // Static, so that the handler can reach it without a capture; cleared because it would keep
    // its links if the test ran again in one process.
    static std::vector<std::string> s_Links;
    s_Links.clear();
    using Link = System::Action<ScriptRuntime::Ref<System::String>>;
    QuarnEngine::Application::deepLinkActivated =
        Link::FromLambda([](ScriptRuntime::Ref<System::String> url) { s_Links.push_back(url->ToUtf8()); });
    settings->SetAbsoluteURL(core::string("quarn://level/7"));
    EXPECT_EQ(s_Links, std::vector<std::string>{"quarn://level/7"});

    // The assignment replaces the recording handler, so only the raising one hears the second
    // link.
    QuarnEngine::Application::deepLinkActivated = Link::FromLambda(
        [](ScriptRuntime::Ref<System::String>) { ScriptRuntime::ThrowInvalidOperation("link handler broke"); });
    settings->SetAbsoluteURL(core::string("quarn://level/8"));
    EXPECT_TRUE(log.HasEntryContaining("link handler broke"));
    // The handler's exception must neither escape SetAbsoluteURL nor undo the stored value.
    EXPECT_STREQ(settings->GetAbsoluteURL().c_str(), "quarn://level/8");
    // The event is static and would otherwise keep the handler after the scripting manager is
    // gone.
    QuarnEngine::Application::deepLinkActivated = nullptr;
    DestroySingleObject(scripts);
    ScriptingReachSafePoint();
}
} // namespace PlayerApplicationEventsTests
