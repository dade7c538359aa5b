/*
 * Gives the director tests their common ground: script modules loaded, the world playing for the
 * length of a test, and the static output hook cleared at both ends so that no test inherits
 * another's. A script asset is registered for cleanup when it is made, and MakeDirector finds its
 * native object again through its instance id. Frame drives the directors by hand, so a test
 * decides when time moves and when queued commands run.
 */
#include "Modules/Director/Tests/DirectorTestSupport.h"

#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace DirectorTests
{
DirectorTest::DirectorTest()
    : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll", "QuarnEngine.AudioModule.dll",
                        "QuarnEngine.DirectorModule.dll", "DirectorTests.dll"})
{
}

void DirectorTest::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_WasPlaying = IsPlaying();
    SetIsPlaying(true);
    Hooks::s_MakeOutputs = nullptr;
}

void DirectorTest::TearDown()
{
    Hooks::s_MakeOutputs = nullptr;
    ScriptAPIFixture::TearDown();
    // Restored last, so the base's teardown still runs with the world playing.
    SetIsPlaying(m_WasPlaying);
}

ScriptRuntime::Ref<QuarnEngine::ScriptableObject> DirectorTest::MakeScriptAsset(ScriptRuntime::Ref<System::Type> type)
{
    ScriptRuntime::Ref<QuarnEngine::ScriptableObject> made = QuarnEngine::ScriptableObject::CreateInstance(type);
    // A null script object gives id 0; with no native object found there is nothing to keep.
    if (::Object* native = FindLiveObject(InstanceIDOf(made.Get())))
        Keep(native);
    return made;
}

ScriptRuntime::Ref<CountingAsset> DirectorTest::MakeCountingAsset(double duration)
{
    ScriptRuntime::Ref<CountingAsset> asset = MakeAsset<CountingAsset>();
    asset->m_Duration = duration;
    return asset;
}

int32_t DirectorTest::InstanceIDOf(System::Object* scriptObject)
{
    return scriptObject != nullptr ? GetInstanceIDFromScriptingWrapper(scriptObject) : 0;
}

PlayableDirector& DirectorTest::MakeDirector(const char* name, System::Object* asset,
                                             const std::function<void(PlayableDirector&)>& configure)
{
    GameObject& holder = MakeGameObject(name);
    // Adding the component to an active object would enable the director before its asset and
    // bindings are set.
    holder.SetActive(false);
    PlayableDirector& director = *static_cast<PlayableDirector*>(AddComponent(holder, PlayableDirector::GetTypeStatic()));
    director.SetPlayableAsset(FindLiveObject(InstanceIDOf(asset)));
    if (configure)
        configure(director);
    director.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    holder.SetActive(true);
    return director;
}

void DirectorTest::Frame(float delta)
{
    DirectorManager& manager = GetDirectorManager();
    manager.SampleTime(DirectorFrameTimes{delta, delta, 0.02f});
    manager.RunPhase(DirectorPhase::kUpdate);
    GetLateBehaviourManager()->Update();
    // Commands queued by the stages above run here, within the same frame.
    manager.ProcessCommands();
}
} // namespace DirectorTests
