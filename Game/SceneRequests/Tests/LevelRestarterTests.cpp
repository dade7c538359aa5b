// The restart from the first scene: the teardown a frame later or after a delay of real time (also while
// the time scale is 0), the objects under the kept root and the restarter's own survive it, the time scale
// is 1 afterwards and scene 0 is asked for; a reset trigger starts one restart only; the debug level list
// measures one row per live level and the gap when it draws no buttons.
#include "Game/SceneRequests/DebugLevelList.h"
#include "Game/SceneRequests/LevelRestarter.h"
#include "Game/SceneRequests/PendingLevelData.h"
#include "Game/SceneRequests/ResetTrigger.h"
#include "Game/SceneRequests/ResetTriggerAlt.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Runtime/Mono/TextAsset.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace LevelRestarterTests
{
using Brenvik::DebugLevelList;
using Brenvik::LevelRestarter;
using Brenvik::ResetTrigger;
using Brenvik::ResetTriggerAlt;
using QuarnEngine::GameObject;

class LevelRestarterTest : public MenuSceneFixture
{
public:
    // A scene object, one under the kept root and the restarter on its own object.
    void MakeScene()
    {
        m_Doomed = Make("doomed");
        Ref<GameObject> kept = Make(LevelRestarter::kKeptRoot);
        m_KeptChild = Make("kept child", kept);
        m_Restarter = Make("restarter")->AddComponent<LevelRestarter>();
    }
    static bool Alive(const Ref<GameObject>& go) { return static_cast<bool>(go); }
    int CountOfRestarters() { return static_cast<int>(QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<LevelRestarter>())->Length()); }

    Ref<GameObject> m_Doomed;
    Ref<GameObject> m_KeptChild;
    Ref<LevelRestarter> m_Restarter;
};

TEST_F(LevelRestarterTest, ARestartTearsTheSceneDownAfterItsDelayInRealTime)
{
    struct Case
    {
        const char* what;
        float delay;
        float timeScale;
        int framesBefore; // frames that leave the scene whole
        int framesAfter;  // further frames after which the teardown happened
    };
    const Case cases[] = {
        {"no delay: the next frame", 0.0f, 1.0f, 0, 2},
        {"two seconds while the game is paused", 2.0f, 0.0f, 110, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeScene();
        QuarnEngine::Time::set_timeScale(c.timeScale);
        TakeLoads();
        m_Log.Clear();
        m_Restarter->RestartAfter(c.delay);
        RunFrames(c.framesBefore);
        EXPECT_TRUE(Alive(m_Doomed)) << "still before the teardown";
        RunFrames(c.framesAfter);
        EXPECT_FALSE(Alive(m_Doomed));
        EXPECT_TRUE(Alive(m_KeptChild)) << "under the kept root";
        EXPECT_TRUE(Alive(m_Restarter->get_gameObject()));
        EXPECT_TRUE(m_Log.HasEntryContaining((std::string(LevelRestarter::kKeptPrefix) + "kept child").c_str()));
        EXPECT_FLOAT_EQ(QuarnEngine::Time::get_timeScale(), 1.0f);
        EXPECT_EQ(TakeLoads().size(), 1u) << "scene 0 asked for once";
        QuarnEngine::Object::DestroyImmediate(m_KeptChild->get_transform()->get_root()->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(m_Restarter->get_gameObject());
    }
}

TEST_F(LevelRestarterTest, EachResetTriggerStartsOneRestart)
{
    for (bool alternate : {false, true})
    {
        SCOPED_TRACE(alternate ? "the alternate trigger" : "the trigger");
        Ref<GameObject> holder = Make("trigger");
        Ref<ResetTrigger> trigger = alternate ? Ref<ResetTrigger>(holder->AddComponent<ResetTriggerAlt>())
                                              : holder->AddComponent<ResetTrigger>();
        m_Log.Clear();
        trigger->Trigger();
        trigger->Trigger();
        EXPECT_TRUE(trigger->triggered);
        EXPECT_EQ(CountOfRestarters(), 1);
        EXPECT_TRUE(m_Log.HasEntryContaining(ResetTrigger::kAlreadyText));
        EXPECT_TRUE(m_Log.HasEntryContaining(alternate ? "Reset requested" : "Reset triggered"));
        // The restart's teardown takes the trigger and, next frame, its own object goes with the scene.
        RunFrames(40);
        EXPECT_FALSE(Alive(holder));
        for (int i = 0; i < 2 && CountOfRestarters() > 0; ++i)
            QuarnEngine::Object::DestroyImmediate(
                ScriptRuntime::Cast<LevelRestarter>(QuarnEngine::Object::FindObjectOfType(ScriptRuntime::TypeOf<LevelRestarter>()).Get())->get_gameObject());
        TakeLoads();
    }
}

TEST_F(LevelRestarterTest, TheLevelListWithoutButtonsAdvancesARowPerLiveLevelAndTheGap)
{
    Ref<DebugLevelList> list = Make("levels")->AddComponent<DebugLevelList>();
    for (int i = 0; i < 3; ++i)
    {
        ::TextAsset* asset = ::Object::Produce<::TextAsset>();
        Keep(asset);
        list->levels->Add(i == 1 ? Ref<QuarnEngine::TextAsset>() : WrapperOf<QuarnEngine::TextAsset>(asset));
    }
    OstrevanDiagnostics::DebugGuiLayout cursor{};
    cursor.x = 4.0f;
    cursor.y = 10.0f;
    cursor.width = 200.0f;
    const OstrevanDiagnostics::DebugGuiLayout after = list->DrawList(false, cursor);
    EXPECT_FLOAT_EQ(after.y, 10.0f + 2.0f * OstrevanDiagnostics::DebugGuiScale::get_RowHeight() + DebugLevelList::kGap);
    EXPECT_FLOAT_EQ(after.x, 4.0f);
    EXPECT_FLOAT_EQ(after.width, 200.0f);
    EXPECT_FALSE(Brenvik::PendingLevelData::get_HasLevel());
}
TEST_F(LevelRestarterTest, AReloadDestroysEveryObjectAndAsksForTheFirstScene)
{
    MakeScene();
    TakeLoads();
    DebugLevelList::ReloadWithLevel();
    RunFrames(1);
    EXPECT_FALSE(Alive(m_Doomed));
    EXPECT_FALSE(Alive(m_KeptChild)) << "the kept root protects from the restarter only";
    EXPECT_EQ(TakeLoads().size(), 1u);
}
} // namespace LevelRestarterTests
} // namespace GameTests
