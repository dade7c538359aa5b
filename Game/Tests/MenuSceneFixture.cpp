/*
 * Runs menu scenes frame by frame while a recorder takes the place of the engine's scene loading.
 * SetUp copies the current async hooks, puts RecordLoad into the copy and installs it. From then
 * on a scene load only adds a line to a static list, which TakeLoads hands over and empties.
 * TearDown puts the saved hooks back and resets the statics and the time scale.
 */
#include "Game/Tests/MenuSceneFixture.h"

#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"

namespace GameTests
{
namespace MenuSceneFixtureCpp
{
// Static because the hook is a plain function with no fixture passed to it. SetUp empties it, so
// no test sees another's loads.
std::vector<std::string> s_Loads;

// Stands in for the engine's scene loading (a synchronous load must complete in the next frame):
// records the request and starts nothing.
void* RecordLoad(const char* name, int32_t, int32_t, int32_t, bool mustCompleteNextFrame)
{
    s_Loads.push_back(std::string(mustCompleteNextFrame ? "sync " : "async ") + name);
    return nullptr;
}
} // namespace MenuSceneFixtureCpp

void MenuSceneFixture::SetUp()
{
    SimulationSceneFixture::SetUp();
    m_SavedHooks = GetAsyncOperationHooks();
    // The other operations (unloading unused assets, the operations' queries) stay the engine's.
    if (m_SavedHooks != nullptr)
        m_Hooks = *m_SavedHooks;
    // Set after the copy above, which would otherwise overwrite it with the engine's own function.
    m_Hooks.loadSceneAsync = &MenuSceneFixtureCpp::RecordLoad;
    SetAsyncOperationHooks(&m_Hooks);
    MenuSceneFixtureCpp::s_Loads.clear();
    RecordedStep::Events().clear();
    // A synchronous load answers with the scene loaded last, so one must exist.
    if (GetSceneManager()->GetSceneCount() == 0)
        m_Scene = GetSceneManager()->CreateAndActivateEmptyScene();
}

void MenuSceneFixture::TearDown()
{
    SetAsyncOperationHooks(m_SavedHooks);
    Brenvik::SceneLoadGate::beforeSceneLoad = Ref<System::Action<>>();
    QuarnEngine::Time::set_timeScale(1.0f);
    RecordedStep::Events().clear();
    SimulationSceneFixture::TearDown();
    // Set only when SetUp had to create a scene, so one that was already there is left alone.
    if (m_Scene != nullptr)
        GetSceneManager()->RemoveScene(m_Scene);
    m_Scene = nullptr;
}

void MenuSceneFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The clock moves before the loop runs, so each frame sees a new time; 60 frames make one
        // second.
        m_Clock.Advance(kFramePeriod);
        PlayerLoop();
    }
}

Ref<Brenvik::UiStateModel> MenuSceneFixture::MakeUiStates(std::initializer_list<const char*> keys)
{
    Ref<QuarnEngine::GameObject> go = Make("ui states");
    // Kept inactive until the entries are filled in, so that the model does not wake with an empty
    // or partial array.
    go->SetActive(false);
    Ref<Brenvik::UiStateModel> model = go->AddComponent<Brenvik::UiStateModel>();
    // One slot for each key, in the order given. A key named twice gets two entries.
    model->entries = System::Array<Brenvik::UiStateEntry>::New(static_cast<int32_t>(keys.size()));
    int32_t index = 0;
    for (const char* key : keys)
    {
        Ref<Brenvik::UiStateEntry> entry = ScriptRuntime::New<Brenvik::UiStateEntry>();
        entry->key = Text(key);
        entry->value = Text("");
        (*model->entries)[index++] = entry;
    }
    go->SetActive(true);
    return model;
}

void MenuSceneFixture::RaiseSceneLoaded()
{
    using namespace QuarnEngine::SceneManagement;
    // Null when nothing has subscribed, and then nothing is raised. Handlers are given the active
    // scene, as no scene is really loaded.
    if (Ref<SceneManager::SceneLoadedAction> handlers = SceneManager::sceneLoaded)
        handlers->Invoke(QuarnEngine::SceneManagement::SceneManager::GetActiveScene(), LoadSceneMode::Single);
}

std::vector<std::string> MenuSceneFixture::TakeLoads()
{
    std::vector<std::string> loads;
    // The swap returns the list and empties it in one step, so a second call straight after gives
    // nothing.
    loads.swap(MenuSceneFixtureCpp::s_Loads);
    return loads;
}
} // namespace GameTests
