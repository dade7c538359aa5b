// The scene switcher over a dropdown, two buttons and two labels (scene loads recorded, not made): the
// buttons' state at both ends of the sorted list, the active scene's own entry loading nothing, the
// default description, an empty list's index error; the camera-fitted canvas at the reference size and a
// refit request reaching the fit.
#include "Libraries/Plugins/Components/SceneSwitcher.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
namespace SceneSwitcherTests
{
using OstrevanPlugins::CameraFittedCanvas;
using OstrevanPlugins::SceneSwitcher;
using QuarnEngine::GameObject;
using ScriptRuntime::Ref;

// The hook is a plain function pointer and cannot carry a fixture, so the record lives at
// namespace level and SetUp empties it for each test.
std::vector<std::string> s_Loads;

void* RecordLoad(const char* name, int32_t, int32_t, int32_t, bool)
{
    s_Loads.push_back(name);
    // No load is started, so there is no operation to return.
    return nullptr;
}

// Swaps the scene-loading hook for RecordLoad, so tests can read from s_Loads which scenes the
// switcher asked for while the active scene stays the same throughout. MakeSwitcher builds the
// wired component, and m_Active holds the name the switcher should recognise as its own.
class SceneSwitcherTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    SceneSwitcherTest() : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.Plugins.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Saved = GetAsyncOperationHooks();
        // Copying the present table first keeps the other hooks working; only the scene load is
        // replaced. With no table installed, the remaining entries stay null.
        if (m_Saved != nullptr)
            m_Hooks = *m_Saved;
        m_Hooks.loadSceneAsync = &RecordLoad;
        SetAsyncOperationHooks(&m_Hooks);
        s_Loads.clear();
        // A scene is made only when there is none, and m_Scene remembers it, so TearDown removes
        // nothing that it did not create.
        if (GetSceneManager()->GetSceneCount() == 0)
            m_Scene = GetSceneManager()->CreateAndActivateEmptyScene();
        // Read last, as the active scene may have been created just above.
        m_Active = QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name()->ToUtf8();
    }
    void TearDown() override
    {
        for (Ref<GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        // Only the address of m_Hooks was handed over, so the former table must be back before
        // this fixture is gone.
        SetAsyncOperationHooks(m_Saved);
        ScriptAPIFixture::TearDown();
        if (m_Scene != nullptr)
            GetSceneManager()->RemoveScene(m_Scene);
    }
    Ref<GameObject> Make(const char* name)
    {
        m_Objects.push_back(ScriptRuntime::New<GameObject>(System::String::FromUtf8(name)));
        return m_Objects.back();
    }
    // A switcher over these names (the active scene's among them where it is named), wired and started.
    Ref<SceneSwitcher> MakeSwitcher(const std::vector<std::string>& names)
    {
        Ref<GameObject> go = Make("switcher");
        // The object stays inactive while its fields are filled, so the callbacks that come with
        // activation run with the list, the dropdown, the buttons and the labels already in place.
        go->SetActive(false);
        Ref<SceneSwitcher> switcher = go->AddComponent<SceneSwitcher>();
        for (const std::string& name : names)
            switcher->sceneNames->Add(System::String::FromUtf8(name.c_str()));
        switcher->dropdown = Make("list")->AddComponent<QuarnEngine::UI::Dropdown>();
        switcher->previousButton = Make("previous")->AddComponent<QuarnEngine::UI::Button>();
        switcher->nextButton = Make("next")->AddComponent<QuarnEngine::UI::Button>();
        switcher->sceneLabel = Make("name")->AddComponent<QuarnEngine::UI::Text>();
        switcher->descriptionLabel = Make("description")->AddComponent<QuarnEngine::UI::Text>();
        go->SetActive(true);
        // Called by hand, as these tests run no player loop.
        switcher->Start();
        return switcher;
    }

    // Has to live as long as it is installed, hence a member and not a local of SetUp.
    AsyncOperationHooks m_Hooks{};
    const AsyncOperationHooks* m_Saved = nullptr;
    QuarnScene* m_Scene = nullptr;
    std::string m_Active;
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(SceneSwitcherTest, TheButtonsFollowThePlaceInTheSortedListAndTheOwnEntryLoadsNothing)
{
    // The active scene's name sorts first here (the test scene's name is empty or sorts before "~").
    Ref<SceneSwitcher> switcher = MakeSwitcher({"~zz", "~zy", m_Active});
    EXPECT_EQ(switcher->dropdown->get_value(), 0);
    EXPECT_EQ(switcher->sceneLabel->get_text()->ToUtf8(), m_Active);
    // Entry 0 is the active scene, so the switcher returns without asking for a load.
    switcher->LoadIndex(0);
    EXPECT_TRUE(s_Loads.empty());
    struct Case
    {
        int32_t value;
        bool previous;
        bool next;
    };
    // With three entries there is something before every value but 0, and something after every
    // value but 2.
    const Case cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Moves the value without raising the change event. The event would request a load and
        // spoil the exact list compared at the end.
        switcher->dropdown->SetValueWithoutNotify(c.value);
        switcher->UpdateButtons();
        EXPECT_EQ(switcher->previousButton->get_interactable(), c.previous);
        EXPECT_EQ(switcher->nextButton->get_interactable(), c.next);
    }
    // Picking the last entry in the list loads it (and the clamp keeps an index past the end there).
    switcher->dropdown->SetValueWithoutNotify(0);
    // This setter does raise the event, and 0 to 2 is a real change, so the first \"~zz\" comes
    // from here.
    switcher->dropdown->set_value(2);
    // Index 7 is held to the last entry, 2, which gives the second \"~zz\".
    switcher->LoadIndex(7);
    // Comparing the whole list also shows that the table loop above loaded nothing.
    EXPECT_EQ(s_Loads, (std::vector<std::string>{"~zz", "~zz"}));
}

TEST_F(SceneSwitcherTest, NextAndPreviousLoadTheNeighboursAndTheDescriptionFallsBack)
{
    // Given in reverse, so the sort has work to do: the list becomes the active name, \"~a\",
    // \"~b\", and the switcher starts at place 0.
    Ref<SceneSwitcher> switcher = MakeSwitcher({"~b", "~a", m_Active});
    EXPECT_EQ(switcher->sceneNames->Count(), 3);
    EXPECT_EQ((*switcher->sceneNames)[2]->ToUtf8(), "~b") << "sorted in place";
    // The active scene has no description of its own, so the label shows the default one followed
    // by the suffix.
    EXPECT_EQ(switcher->descriptionLabel->get_text()->ToUtf8(),
              std::string(SceneSwitcher::kDefaultDescription) + SceneSwitcher::kDescriptionSuffix);
    // From place 0 the next entry is 1, which is \"~a\".
    switcher->Next();
    ASSERT_EQ(s_Loads.size(), 1u);
    EXPECT_EQ(s_Loads[0], "~a");
    // Goes through the button's click event and so checks the wiring; only the number of loads is
    // compared.
    switcher->nextButton->get_onClick()->Invoke();
    EXPECT_EQ(s_Loads.size(), 2u) << "the button calls Next";
    // A known scene can have an empty description on purpose, which is not the same as an unknown
    // scene falling back to the default.
    EXPECT_EQ(SceneSwitcher::DescriptionOf(System::String::FromUtf8("Boot"))->ToUtf8(), "");
    EXPECT_NE(SceneSwitcher::DescriptionOf(System::String::FromUtf8("Bridge"))->ToUtf8(), SceneSwitcher::kDefaultDescription);
}

TEST_F(SceneSwitcherTest, AnEmptyListFailsWithTheIndexError)
{
    Ref<SceneSwitcher> switcher = MakeSwitcher({});
    // Clamping cannot produce a valid index for a list without entries, so the lookup fails.
    // Building and starting the switcher over the empty list must still succeed, as it happens
    // outside this check.
    EXPECT_THROW(switcher->LoadIndex(0), ScriptRuntime::ManagedException);
    EXPECT_TRUE(s_Loads.empty());
}

TEST_F(SceneSwitcherTest, TheFittedCanvasAtTheReferenceSizeHasScaleOneAndARefitRequestReachesTheFit)
{
    Ref<GameObject> cameraObject = Make("camera");
    Ref<QuarnEngine::Camera> camera = cameraObject->AddComponent<QuarnEngine::Camera>();
    Ref<GameObject> ui = Make("fitted");
    ui->AddComponent<QuarnEngine::RectTransform>();
    ui->AddComponent<QuarnEngine::Canvas>();
    Ref<CameraFittedCanvas> fitted = ui->AddComponent<CameraFittedCanvas>();
    fitted->Awake();
    // Only a screen manager made here is destroyed at the end; one that already existed is left in
    // place.
    const bool madeScreen = GetScreenManagerPtr() == nullptr;
    if (madeScreen)
        CreateScreenManager();
    // The screen equals the reference size: 800 / 800 and 600 / 600 are both 1, so the factor is 1
    // whichever side decides it.
    SetCurrentResolution(800, 600);
    const float w = 800.0f;
    const float h = 600.0f;
    fitted->referenceSize = {w, h};
    // Differs from the expected 1, so a factor remembered from earlier cannot pass for the new
    // one.
    fitted->lastScaleFactor = 0.0f;
    fitted->FitToCamera(camera);
    EXPECT_FLOAT_EQ(fitted->canvas->get_scaleFactor(), 1.0f);
    const QuarnEngine::Rect rect = fitted->rectTransform->get_rect();
    EXPECT_FLOAT_EQ(rect.get_width(), w);
    EXPECT_FLOAT_EQ(rect.get_height(), h);
    fitted->FitToCamera(Ref<QuarnEngine::Camera>()); // no camera: nothing

    // Without a request the step does nothing; one request passes both reads.
    fitted->lastWidth = 5.0f;
    fitted->RefitStep();
    // The 5 is only a marker: a step that did any work would have replaced it.
    EXPECT_EQ(fitted->lastWidth, 5.0f);
    fitted->RequestRefit();
    fitted->RefitStep();
    // The request is consumed by a single step and does not repeat itself in later ones.
    EXPECT_EQ(fitted->refitPending, 0);
    EXPECT_EQ(fitted->canvas->get_renderMode(), QuarnEngine::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(fitted->lastWidth, -1.0f) << "the values forgotten (no main camera: no fit)";
    if (madeScreen)
        DestroyScreenManager();
    // Undoes the resolution set above, which would otherwise reach the tests that run after this
    // one.
    ResetScreenState();
}
} // namespace SceneSwitcherTests
} // namespace PluginsTests
