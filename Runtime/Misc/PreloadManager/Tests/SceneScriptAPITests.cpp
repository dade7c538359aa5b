// Scenes loaded from script code through the script API: the synchronous load (an asynchronous one the
// engine must finish, giving back the new last scene of the list), the asynchronous load whose
// operation completes and raises its completed event, and the refusals (unknown scenes, indices out of
// range) with the messages game code sees.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/PreloadManager/Tests/ScriptAPILoadTestSupport.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Transform.h"

#include <functional>
#include <string>
#include <vector>

namespace SceneScriptAPILocal
{
using namespace ScriptRuntime;
using QuarnEngine::AsyncOperation;
using QuarnEngine::SceneManagement::LoadSceneMode;
using QuarnEngine::SceneManagement::Scene;
using QuarnEngine::SceneManagement::SceneManager;
using OperationAction = System::Action<Ref<AsyncOperation>>;

// A null reference becomes "<null>", which keeps it apart from an empty string in a comparison and
// lets a failed check print something instead of dereferencing null.
std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : std::string(text->ToUtf8().c_str());
}

// What completion handlers saw, in order.
std::vector<std::string> s_Completions;

// Fixture in which each test starts from a two-entry build list: index 0 is "Main" with root
// "First", index 1 is "Second" with root "Other". The root names differ so that a test can tell
// which level was really read.
class SceneScriptAPI : public ScriptAPILoadTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it binds the natives and starts the scripting manager. The
        // completion list is a global that outlives each fixture, so entries of an earlier test
        // would otherwise still be in it.
        ScriptAPILoadTest::SetUp();
        s_Completions.clear();
        SetBuildScenes({"Main", "Second"});
        WriteScene(0, {"First"});
        WriteScene(1, {"Other"});
    }
    // The lambda keeps the tag's pointer, not its text, so the tag must outlive the handler; the
    // callers pass string literals. The entry also notes whether the operation already counts as
    // done while the handler runs, as in "first done".
    static Ref<OperationAction> Recorder(const char* tag)
    {
        return OperationAction::FromLambda([tag](Ref<AsyncOperation> operation) {
            s_Completions.push_back(std::string(tag) + (operation->get_isDone() ? " done" : " pending"));
        });
    }
};

TEST_F(SceneScriptAPI, LoadSceneReturnsTheNewLastSceneWhichIsLoadedAfterTheNextFrame)
{
    const int32_t before = SceneManager::get_sceneCount();
    const Scene scene = SceneManager::LoadScene(System::String::FromUtf8("Second"), LoadSceneMode::Additive);
    // The scene joins the list during the call itself, before any of its objects can be looked at.
    EXPECT_EQ(SceneManager::get_sceneCount(), before + 1);
    ASSERT_NE(scene.m_Handle, 0);
    EXPECT_EQ(TextOf(scene.get_name()), "Second");
    QuarnScene* native = GetSceneManager()->GetSceneByHandle(scene.m_Handle);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->IsLoaded()) << "a synchronous load completes at the next frame";
    RunUntil([native] { return native->IsLoaded(); });
    // RunUntil also returns when its 5000 frames are used up, so the condition is checked again to
    // tell a finished load from a timeout.
    EXPECT_TRUE(native->IsLoaded());
    // "Other" was written for build index 1, so this shows that the name "Second" led to the right
    // level.
    EXPECT_EQ(RootNames(*native), std::vector<std::string>{"Other"});
    EXPECT_EQ(SceneManager::GetSceneAt(SceneManager::get_sceneCount() - 1).m_Handle, scene.m_Handle);
}

TEST_F(SceneScriptAPI, LoadSceneAsyncCompletesAndRaisesCompletedOnceInTheOrderHandlersWereAdded)
{
    Ref<AsyncOperation> operation = SceneManager::LoadSceneAsync(System::String::FromUtf8("Main"), LoadSceneMode::Additive);
    ASSERT_FALSE(operation.IsNull());
    EXPECT_NE(operation->m_Ptr, nullptr);
    // No frame is pumped between the load call and RunUntil, so these handlers are added while the
    // operation is pending.
    operation->add_completed(Recorder("first"));
    Ref<OperationAction> twice = Recorder("second");
    operation->add_completed(twice);
    // The same delegate object is added a second time on purpose: duplicates are kept and each
    // addition runs, hence two "second done" entries.
    operation->add_completed(twice);
    RunUntil([&operation] { return operation->get_isDone(); });
    ASSERT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 1.0f);
    EXPECT_EQ(s_Completions, (std::vector<std::string>{"first done", "second done", "second done"}));
    EXPECT_TRUE(operation->m_completeCallback.IsNull()) << "the handlers run once";

    // A handler added to a finished operation runs at once, before add_completed returns.
    s_Completions.clear();
    operation->add_completed(Recorder("late"));
    EXPECT_EQ(s_Completions, std::vector<std::string>{"late done"});
    EXPECT_TRUE(operation->m_completeCallback.IsNull());
    // Null is refused on a finished operation too. The check asks for a managed exception of
    // whichever class.
    EXPECT_THROW(operation->add_completed(nullptr), ManagedException);

    const Scene last = SceneManager::GetSceneAt(SceneManager::get_sceneCount() - 1);
    EXPECT_EQ(TextOf(last.get_name()), "Main");
}

TEST_F(SceneScriptAPI, DroppingTheScriptOperationKeepsTheNativeUntilTheEngineReleasesIt)
{
    Ref<AsyncOperation> operation = SceneManager::LoadSceneAsync(System::String::FromUtf8("Main"), LoadSceneMode::Additive);
    ASSERT_FALSE(operation.IsNull());
    auto* native = static_cast<::AsyncOperation*>(operation->m_Ptr);
    // Without this reference the pointer could dangle once the script object and the queue let go,
    // and the later reads of the count would touch freed memory.
    native->Retain(); // the test's own look at it
    // A lower bound, because the loading code may hold further references while the load is under
    // way.
    EXPECT_GE(native->GetRefCount(), 3); // the queue, the script object and the test
    operation = nullptr;
    ScriptingReachSafePoint(); // the finaliser gives the script object's reference back
    RunUntil([native] { return native->IsDone(); });
    EXPECT_TRUE(native->IsDone());
    ScriptingReachSafePoint();
    EXPECT_EQ(native->GetRefCount(), 1) << "only the test's reference is left";
    // Gives back the last reference, so the pointer must not be used after this.
    native->Release();
}

TEST_F(SceneScriptAPI, UnknownScenesAreLoggedAndLoadNothing)
{
    const int32_t before = SceneManager::get_sceneCount();
    const Scene last = SceneManager::GetSceneAt(before - 1);
    // Cleared so that the entry count below covers this one call and not messages from the set-up.
    m_Log.Clear();
    // An unknown name yields a null operation, so script code has to test for null before adding
    // handlers.
    EXPECT_TRUE(SceneManager::LoadSceneAsync(System::String::FromUtf8("Missing")).IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("Scene 'Missing' couldn't be loaded because it has not been added to the "
                                         "build settings"));
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    m_Log.Clear();
    // The build list has only indices 0 and 1. A refused load still returns a usable handle, that
    // of the old last scene, so the handle alone doesn't reveal the failure; the unchanged scene
    // count does.
    EXPECT_EQ(SceneManager::LoadScene(7).m_Handle, last.m_Handle) << "the scene that was already last";
    EXPECT_TRUE(m_Log.HasEntryContaining("Scene with build index: 7 couldn't be loaded"));
    EXPECT_EQ(SceneManager::get_sceneCount(), before);
}

TEST_F(SceneScriptAPI, SceneIndicesOutsideTheListRaiseIndexOutOfRange)
{
    // The two nearest values outside the valid range: with two scenes, 0 and 1 are valid, and -1
    // and 2 must be refused.
    for (int32_t index : {-1, SceneManager::get_sceneCount()})
    {
        try
        {
            SceneManager::GetSceneAt(index);
            ADD_FAILURE() << "no exception for index " << index;
        }
        catch (const ManagedException& exception)
        {
            EXPECT_TRUE(exception.Is<System::IndexOutOfRangeException>());
            // The message carries the index as passed, so -1 gives: Scene index "-1" is out of
            // range.
            EXPECT_EQ(TextOf(exception.Get()->GetMessage()), "Scene index \"" + std::to_string(index) + "\" is out of range.");
        }
    }
}

TEST_F(SceneScriptAPI, ScenesAreEqualByHandleAndNamesAreNullForUnknownHandles)
{
    const Scene active = SceneManager::GetActiveScene();
    EXPECT_NE(active.m_Handle, 0);
    // The boxed scene is built anew from the handle alone, so equality can't depend on anything
    // else.
    EXPECT_TRUE(active.Equals(Box(Scene{active.m_Handle})));
    // The box holds the bare integer. The number matches, but the type has to match as well.
    EXPECT_FALSE(active.Equals(Box(active.m_Handle))) << "a boxed value of another type";
    EXPECT_TRUE((Scene{987654}).get_name().IsNull());
}
} // namespace SceneScriptAPILocal

namespace SceneScriptAPILocal
{
// Filled by the handlers below and shared between tests. The fixture doesn't clear it, so a test
// that uses it must do so first.
std::vector<std::string> s_SceneEvents;

void OnSceneLoaded(Scene scene, LoadSceneMode mode)
{
    // The mode is written as its number; an additive load of "Second" gives "loaded Second 1".
    s_SceneEvents.push_back("loaded " + TextOf(scene.get_name()) + " " + std::to_string(static_cast<int>(mode)));
}
void OnActiveSceneChanged(Scene previous, Scene next)
{
    // The previous scene is reduced to 1 or 0, for a handle that is set or not, so the expected
    // text doesn't depend on handle values.
    s_SceneEvents.push_back("active " + std::to_string(previous.m_Handle != 0) + " " + TextOf(next.get_name()));
}

TEST_F(SceneScriptAPI, SceneLoadedReachesScriptHandlersAfterTheSceneIsLoaded)
{
    s_SceneEvents.clear();
    Ref<SceneManager::SceneLoadedAction> loaded = SceneManager::SceneLoadedAction::Static<&OnSceneLoaded>();
    SceneManager::add_sceneLoaded(loaded);
    // Asks the native scene from inside the event, which proves that loading had finished when the
    // handler was called and not merely by the time the operation was done.
    SceneManager::add_sceneLoaded(SceneManager::SceneLoadedAction::FromLambda([](Scene scene, LoadSceneMode) {
        s_SceneEvents.push_back(std::string("second handler sees loaded ") +
                                (GetSceneManager()->GetSceneByHandle(scene.m_Handle)->IsLoaded() ? "yes" : "no"));
    }));
    Ref<AsyncOperation> operation = SceneManager::LoadSceneAsync(System::String::FromUtf8("Second"), LoadSceneMode::Additive);
    ASSERT_FALSE(operation.IsNull());
    RunUntil([&operation] { return operation->get_isDone(); });
    EXPECT_EQ(s_SceneEvents, (std::vector<std::string>{"loaded Second 1", "second handler sees loaded yes"}));
    // The event is static and would carry both handlers into later tests. Assigning null drops
    // them together, including the lambda, to which no reference was kept for removal.
    SceneManager::sceneLoaded = nullptr;

    // Removing a handler stops it; the active scene's change reaches its own event.
    s_SceneEvents.clear();
    SceneManager::add_activeSceneChanged(SceneManager::ActiveSceneChangedAction::Static<&OnActiveSceneChanged>());
    // The additive load appended its scene, so the last index is "Second".
    QuarnScene* second = GetSceneManager()->GetSceneByHandle(SceneManager::GetSceneAt(SceneManager::get_sceneCount() - 1).m_Handle);
    ASSERT_TRUE(GetSceneManager()->SetActiveScene(second));
    // This delegate is a new object, not the one added. Removal works because delegates made from
    // the same static function compare equal.
    SceneManager::remove_activeSceneChanged(SceneManager::ActiveSceneChangedAction::Static<&OnActiveSceneChanged>());
    // Restores the fixture's active scene and also tests the removal: a handler still attached
    // would add a second "active" entry.
    ASSERT_TRUE(GetSceneManager()->SetActiveScene(m_PlayerScene));
    EXPECT_EQ(s_SceneEvents, std::vector<std::string>{"active 1 Second"});
    EXPECT_TRUE(SceneManager::activeSceneChanged.IsNull());
}
} // namespace SceneScriptAPILocal

namespace SceneScriptAPILocal
{
using QuarnEngine::GameObject;

// The exception's class name and message, or "none".
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ManagedException& exception)
    {
        // Gives texts such as "ArgumentException: Destination scene is not valid". Exceptions
        // other than managed ones pass through to the test.
        return std::string(exception.Get()->GetClass()->GetName()) + ": " + TextOf(exception.Get()->GetMessage());
    }
    return "none";
}

::GameObject& NativeOf(const Ref<GameObject>& gameObject)
{
    // Dereferenced without a null check, so the game object's native must still be alive.
    return *static_cast<::GameObject*>(gameObject->GetCachedPtr());
}

TEST_F(SceneScriptAPI, MoveGameObjectToSceneMovesARootAndRefusesChildrenAndScenesNotLoaded)
{
    Ref<GameObject> bridge = New<GameObject>(System::String::FromUtf8("Bridge"));
    Ref<GameObject> plank = New<GameObject>(System::String::FromUtf8("Plank"));
    plank->get_transform()->SetParent(bridge->get_transform());
    const Scene second = SceneManager::LoadScene(System::String::FromUtf8("Second"), LoadSceneMode::Additive);
    QuarnScene* native = GetSceneManager()->GetSceneByHandle(second.m_Handle);
    ASSERT_NE(native, nullptr);
    // The move needs a loaded destination; without this wait it would be refused, as the table of
    // refusals below shows.
    RunUntil([native] { return native->IsLoaded(); });

    SceneManager::MoveGameObjectToScene(bridge, second);
    EXPECT_EQ(NativeOf(bridge).QueryTransform()->GetScene(), native);
    EXPECT_EQ(RootNames(*native), (std::vector<std::string>{"Other", "Bridge"}));
    EXPECT_EQ(RootNames(*m_PlayerScene), std::vector<std::string>{});
    EXPECT_EQ(NativeOf(plank).QueryTransform()->GetScene(), native) << "the children move with their root";
    // Into the scene it is in already: nothing changes.
    SceneManager::MoveGameObjectToScene(bridge, second);
    // The whole list is compared, so a second "Bridge" entry from the repeated move would show up.
    EXPECT_EQ(RootNames(*native), (std::vector<std::string>{"Other", "Bridge"}));

    // Created but never loaded, so its handle is valid and only the loaded check can refuse it.
    QuarnScene* unloaded = GetSceneManager()->CreateScene("Assets/Scenes/Unloaded.quarn", -1);
    // Each row breaks a single condition, so the message shows which check answered. In the first
    // row the destination is valid and loaded, and only the plank's having a parent is wrong.
    const struct
    {
        Ref<GameObject> gameObject;
        Scene scene;
        const char* raised;
    } refusals[] = {
        {plank, SceneManager::GetActiveScene(), "ArgumentException: Gameobject is not a root in a scene"},
        {bridge, Scene{987654}, "ArgumentException: Destination scene is not valid"},
        {bridge, Scene{unloaded->GetHandle()}, "ArgumentException: Destination scene is not loaded"},
        {nullptr, SceneManager::GetActiveScene(), "ArgumentNullException"},
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.raised);
        const std::string raised =
            RaisedBy([&] { SceneManager::MoveGameObjectToScene(refusal.gameObject, refusal.scene); });
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The last row can therefore name just the class and leave its message open, and
        // "none" from a call that raised nothing fails in each row.
        EXPECT_EQ(raised.rfind(refusal.raised, 0), 0u) << raised;
    }
    EXPECT_EQ(NativeOf(bridge).QueryTransform()->GetScene(), native) << "a refused move changes nothing";
    // The refused move of the plank must not have detached it from its parent either.
    EXPECT_EQ(NativeOf(plank).QueryTransform()->GetParent(), NativeOf(bridge).QueryTransform());
}
} // namespace SceneScriptAPILocal
