// The start-up loading screen: the content bundle loaded for real from the streaming-assets folder takes
// the progress from 0 to exactly 1 and the first scene loads a frame later, the slider going from its
// minimum to its maximum; a load driven by hand passes its values on, a cancelled one without an error
// still loads the scene, and an error at the first check shows the error text and loads nothing; the
// status task completes at once with an empty message its label shows; the platform request task does
// nothing on this platform (8) or with its guard set; the inert button's click does nothing.
#include "Game/LevelLoading/AssetBundleLoader.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/Menus/InertButton.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/SceneTransitions/StartupLoading/BundleSceneLoader.h"
#include "Game/SceneTransitions/StartupLoading/LoaderMessageLabel.h"
#include "Game/SceneTransitions/StartupLoading/LoaderProgressSlider.h"
#include "Game/SceneTransitions/StartupLoading/PlatformRequestTask.h"
#include "Game/SceneTransitions/StartupLoading/StatusTask.h"
#include "Game/SceneTransitions/StartupLoading/StatusTaskLabel.h"
#include "Game/Screens/ScreenFlag.h"
#include "Game/Tests/LevelPresentationSceneFixture.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/Button.h"

#include <string>
#include <vector>

namespace GameTests
{
namespace StartupLoadingTests
{
using Brenvik::AssetBundleLoader;
using Brenvik::BundleSceneLoader;
using QuarnEngine::GameObject;

class StartupLoadingTest : public LevelPresentationSceneFixture
{
public:
    static constexpr float kSliderMin = 2.0f;
    static constexpr float kSliderMax = 10.0f;

    // The screen: the loader with its slider, and a child with the message label; the listener hears the
    // loader's changes from the start.
    void MakeScreen(Ref<Ostrevan::ChangeCallback> listener = {})
    {
        Ref<GameObject> screen = Make("loading screen");
        screen->SetActive(false);
        m_Slider = screen->AddComponent<QuarnEngine::UI::Slider>();
        m_Slider->set_minValue(kSliderMin);
        m_Slider->set_maxValue(kSliderMax);
        m_Loader = screen->AddComponent<BundleSceneLoader>();
        screen->AddComponent<Brenvik::LoaderProgressSlider>();
        Ref<GameObject> label = Make("message", screen);
        m_Text = label->AddComponent<QuarnEngine::UI::Text>();
        m_Text->set_text(Text("before"));
        label->AddComponent<Brenvik::LoaderMessageLabel>();
        if (listener)
            m_Loader->AddChangeListener(listener);
        screen->SetActive(true);
    }
    // The frames until the scene load was asked for (at most limit), each frame's progress and slider
    // value taken at its end.
    void RunUntilLoaded(int limit = 20)
    {
        for (int frame = 0; frame < limit && m_Loads.empty(); ++frame)
        {
            FinishQueuedLoads();
            RunFrames(1);
            m_Progress.push_back(m_Loader->progress);
            m_SliderValues.push_back(m_Slider->get_value());
            m_Loads = TakeLoads();
        }
    }

    Ref<QuarnEngine::UI::Slider> m_Slider;
    Ref<BundleSceneLoader> m_Loader;
    Ref<QuarnEngine::UI::Text> m_Text;
    std::vector<float> m_Progress;
    std::vector<float> m_SliderValues;
    std::vector<std::string> m_Loads;
};

TEST_F(StartupLoadingTest, TheContentBundleTakesTheProgressToOneAndTheSceneLoadsAFrameLater)
{
    ASSERT_TRUE(WriteBundle(BundleSceneLoader::kBundleName, {MakePrefab("Crate")}));
    MakeManager();
    TakeLoads();
    // Every published progress with its frame.
    std::vector<std::pair<int32_t, float>> published;
    MakeScreen(Ostrevan::ChangeCallback::FromLambda(
        [&](Ostrevan::IChangeSource*)
        { published.emplace_back(QuarnEngine::Time::get_frameCount(), m_Loader->progress); }));
    RunUntilLoaded();
    ASSERT_EQ(m_Loads, (std::vector<std::string>{"sync Main"}));
    ASSERT_GE(published.size(), 3u);
    EXPECT_EQ(published.front().second, 0.0f);
    for (size_t i = 1; i < published.size(); ++i)
        EXPECT_GE(published[i].second, published[i - 1].second) << "notification " << i;
    // The last notification follows the scene load; the one before published 1 a frame earlier.
    const auto& one = published[published.size() - 2];
    EXPECT_EQ(one.second, 1.0f);
    EXPECT_EQ(published.back().first, one.first + 1) << "the scene loads one frame after the progress reached one";
    EXPECT_EQ(m_SliderValues.back(), kSliderMax) << "the maximum before the scene changes";
    ASSERT_TRUE(m_Loader->load);
    EXPECT_TRUE(m_Loader->load->bundle) << "the bundle itself was loaded";
    EXPECT_EQ(m_Text->get_text()->ToUtf8(), "") << "no message";
    Brenvik::AssetBundleManager::Unload(Text(BundleSceneLoader::kBundleName));
}

// A load driven by hand: the manager's loader of the content bundle, kept from running.
class DrivenLoadTest : public StartupLoadingTest
{
public:
    void SetUp() override
    {
        StartupLoadingTest::SetUp();
        Ref<Brenvik::AssetBundleManager> manager = MakeManager();
        m_Load = manager->GetOrCreateLoader(Text(BundleSceneLoader::kBundleName));
        m_Load->set_enabled(false);
        TakeLoads();
        MakeScreen();
        RunFrames(2);
        ASSERT_EQ(m_Loader->load.Get(), m_Load.Get()) << "the loader of that name is reused";
    }
    void TearDown() override
    {
        m_Load = nullptr;
        StartupLoadingTest::TearDown();
    }
    // The load runs through two values, then ends with that status and no error.
    void DriveThenEnd(int32_t end)
    {
        EXPECT_EQ(m_Loader->progress, 0.0f);
        EXPECT_EQ(m_Slider->get_value(), kSliderMin) << "the minimum before the first step";
        m_Load->Status = AssetBundleLoader::kTaskRunning;
        for (float value : {0.25f, 0.5f})
        {
            m_Load->progress = value;
            RunFrames(1);
            EXPECT_EQ(m_Loader->progress, value);
            EXPECT_FLOAT_EQ(m_Slider->get_value(), kSliderMin + value * (kSliderMax - kSliderMin));
        }
        EXPECT_TRUE(TakeLoads().empty());
        m_Load->Status = end;
        RunUntilLoaded();
        EXPECT_EQ(m_Loads, (std::vector<std::string>{"sync Main"}));
        EXPECT_EQ(m_Progress.back(), 1.0f);
        EXPECT_EQ(m_SliderValues.back(), kSliderMax);
    }

    Ref<AssetBundleLoader> m_Load;
};

TEST_F(DrivenLoadTest, TheLoadsValuesPassOnAndAFinishedLoadLoadsTheScene)
{
    DriveThenEnd(AssetBundleLoader::kTaskCompleted);
}

TEST_F(DrivenLoadTest, ACancelledLoadWithoutAnErrorStillLoadsTheScene)
{
    DriveThenEnd(AssetBundleLoader::kTaskFailed);
}

TEST_F(DrivenLoadTest, AnErrorAtTheFirstCheckShowsTheErrorTextAndNeverLoadsTheScene)
{
    m_Load->Status = AssetBundleLoader::kTaskRunning;
    m_Load->error = Text("disk full");
    RunFrames(3);
    m_Load->Status = AssetBundleLoader::kTaskFailed;
    RunFrames(5);
    EXPECT_TRUE(TakeLoads().empty());
    EXPECT_EQ(m_Loader->message->ToUtf8(), BundleSceneLoader::kErrorText);
    EXPECT_EQ(m_Text->get_text()->ToUtf8(), BundleSceneLoader::kErrorText);
    EXPECT_EQ(CountLogged("the content bundle did not load: disk full"), 1);
    EXPECT_LT(m_Loader->progress, 1.0f);
}

TEST_F(StartupLoadingTest, TheStatusTaskCompletesAtOnceAndItsLabelShowsItsMessage)
{
    Ref<GameObject> go = Make("status");
    go->SetActive(false);
    Ref<Brenvik::StatusTask> task = go->AddComponent<Brenvik::StatusTask>();
    Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
    text->set_text(Text("before"));
    Ref<Brenvik::StatusTaskLabel> label = go->AddComponent<Brenvik::StatusTaskLabel>();
    go->SetActive(true);
    RunFrames(3);
    EXPECT_EQ(task->Status, Ostrevan::TaskBehaviour::kTaskCompleted);
    EXPECT_EQ(text->get_text()->ToUtf8(), "") << "the empty message";
    task->set_message(Text("Loading the level"));
    task->NotifyChanged();
    RunFrames(1);
    EXPECT_EQ(text->get_text()->ToUtf8(), "Loading the level");
}

TEST_F(StartupLoadingTest, ThePlatformRequestDoesNothingOnThisPlatformOrWithItsGuardSet)
{
    Make("store")->AddComponent<Ostrevan::StoreLink>()->storeKind = Ostrevan::StoreKind::Store4;
    for (bool guarded : {false, true})
    {
        SCOPED_TRACE(guarded ? "guard set" : "guard clear");
        Ref<GameObject> go = Make("request");
        go->SetActive(false);
        go->AddComponent<Brenvik::ScreenFlag>()->isSet = guarded;
        Ref<Brenvik::PlatformRequestTask> task = go->AddComponent<Brenvik::PlatformRequestTask>();
        go->SetActive(true);
        RunFrames(3);
        EXPECT_FALSE(task->ShouldRequest());
        EXPECT_EQ(task->Status, Ostrevan::TaskBehaviour::kTaskCompleted) << "it ended at once";
        EXPECT_EQ(task->result, 0) << "nothing was asked";
        QuarnEngine::Object::DestroyImmediate(go);
    }
    EXPECT_EQ(CountLogged("Platform request:"), 0);
}

TEST_F(StartupLoadingTest, TheInertButtonsClickDoesNothing)
{
    Ref<GameObject> go = Make("inert");
    go->SetActive(false);
    Ref<QuarnEngine::UI::Button> engineButton = go->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::InertButton> button = go->AddComponent<Brenvik::InertButton>();
    go->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(button->button.Get(), engineButton.Get()) << "the base hooked the button";
    const int logged = CountLogged("");
    engineButton->get_onClick()->Invoke();
    button->ClickIfInteractable();
    EXPECT_EQ(CountLogged(""), logged) << "nothing happened, nothing was logged";
}
} // namespace StartupLoadingTests
} // namespace GameTests
