// Script components in a scene file: a scene load reads them on the preload manager's loading
// thread, and their stored fields (numbers, text, arrays, references to engine objects and to other
// script components) must be in the script instance by the time it wakes. A component whose script
// class no longer exists loads without an instance and is reported when it wakes.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/Tests/ScriptComponentSceneScripts.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <chrono>
#include <string>
#include <thread>

namespace ScriptComponentSceneLoadLocal
{
using SceneScriptTests::StoredKeeper;

std::string TextOf(const ScriptRuntime::Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : std::string(text->ToUtf8().c_str());
}

// Where the script asset sits in the level file: before the components that use it (read first), or
// after them (read on the spot when the first component's m_Script names it).
enum class ScriptPlace
{
    First,
    Last,
};

class ScriptComponentSceneLoad : public SceneLoadTest
{
protected:
    void SetUp() override
    {
        SceneLoadTest::SetUp();
        // The engine's script API and the test module, registered once per binary.
        if (ScriptRuntime::FindImage("QuarnEngine.CoreModule.dll") == nullptr)
        {
            ScriptRuntime::RegisterImage("QuarnEngine.dll");
            QuarnEngine::RegisterCoreModuleScripts();
        }
        if (ScriptRuntime::FindImage("SceneScripts.dll") == nullptr)
            SceneScriptTests::RegisterSceneScripts();
        ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
        m_Scripting = Object::Produce<SceneLoadTestScriptingManager>();
        SetManagerInContext(kMonoManagerSlot, m_Scripting);
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string("QuarnEngine.dll"));
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        names.push_back(core::string("SceneScripts.dll"));
        dynamic_array<int32_t> kinds(kMemTempAlloc);
        kinds.push_back(0);
        kinds.push_back(kScriptingAssemblyEngineModule);
        kinds.push_back(kScriptingAssemblyUserModule);
        m_Scripting->SetAssemblies(names, kinds);
        m_Scripting->RunStartup();
        StoredKeeper::s_ConstructedOffMainThread = 0;
    }
    void TearDown() override
    {
        DestroyMade();
        SceneLoadTest::TearDown(); // the loaded objects, while their scripts' classes are still there
        SetManagerInContext(kMonoManagerSlot, nullptr);
        DestroySingleObject(m_Scripting);
        ScriptingReachSafePoint();
        ScriptingGCCollect();
    }

    GameObject* MakeGameObject(const char* name)
    {
        GameObject* gameObject = Object::Produce<GameObject>();
        m_Made.push_back(gameObject);
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        AddComponent(*gameObject, Transform::GetTypeStatic());
        gameObject->Activate();
        return gameObject;
    }
    MonoBehaviour* AddKeeper(GameObject& gameObject, MonoScript* script)
    {
        MonoBehaviour* behaviour =
            DynamicObjectCast<MonoBehaviour>(AddComponentUnchecked(gameObject, MonoBehaviour::GetTypeStatic()));
        EXPECT_NE(behaviour, nullptr);
        behaviour->SetScript(script);
        return behaviour;
    }
    static StoredKeeper* KeeperOf(MonoBehaviour* behaviour)
    {
        return behaviour != nullptr ? static_cast<StoredKeeper*>(behaviour->GetInstance()) : nullptr;
    }

    // Writes "level0" (and the shared assets and build list): root "Keeper" with a child
    // "Keeper.Target" and a script component (count 42, title "bridge", scores {3, 1, 4}, target:
    // the child, partner: the other component), root "Partner" with a script component (count 5,
    // partner: the first). The script asset names `className` in the test module.
    void WriteScriptScene(ScriptPlace place, const char* className = "StoredKeeper")
    {
        SetBuildScenes({"Main"});
        WriteScene(0, {}); // the shared assets and the path remaps; the level is written below
        MonoScript* script = MonoScript::CreateScriptForClass(StoredKeeper::StaticClass());
        m_Made.push_back(script);
        GameObject* keeper = MakeGameObject("Keeper");
        GameObject* target = MakeGameObject("Keeper.Target");
        target->QueryTransform()->SetParent(keeper->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        GameObject* partner = MakeGameObject("Partner");
        StoredKeeper* first = KeeperOf(AddKeeper(*keeper, script));
        StoredKeeper* second = KeeperOf(AddKeeper(*partner, script));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        first->m_Count = 42;
        first->m_Title = System::String::FromUtf8("bridge");
        first->m_Scores = System::Array<int32_t>::New(3);
        (*first->m_Scores)[0] = 3;
        (*first->m_Scores)[1] = 1;
        (*first->m_Scores)[2] = 4;
        first->m_Target = static_cast<QuarnEngine::Object*>(GetOrCreateScriptingWrapper(target));
        ASSERT_FALSE(first->m_Target.IsNull());
        first->m_Partner = second;
        second->m_Count = 5;
        second->m_Partner = first;
        script->SetNames(className, "SceneScriptTests", script->GetAssemblyName().c_str());

        ObjectFileBuilder level;
        if (place == ScriptPlace::First)
            level.Add(*script);
        level.AddHierarchy(*keeper);
        level.AddHierarchy(*partner);
        if (place == ScriptPlace::Last)
            level.Add(*script);
        ASSERT_TRUE(level.WriteTo(PathOf("level0")));
    }

    // The objects the file was written from go before the load, so that only loaded ones are found: a
    // game object with its components and children (which may have gone with their parent already).
    void DestroyMade()
    {
        dynamic_array<int32_t> made(kMemTempAlloc);
        for (Object* object : m_Made)
            made.push_back(object->GetInstanceID());
        m_Made.clear();
        for (int32_t id : made)
        {
            if (Object* object = FindLiveObject(id))
            {
                if (object->Is<GameObject>())
                    DestroyObjectHighLevel(object);
                else
                    DestroySingleObject(object);
            }
        }
        StoredKeeper::s_ConstructedOffMainThread = 0;
    }
    static MonoBehaviour* LoadedBehaviourOn(const char* gameObjectName)
    {
        GameObject* gameObject = DynamicObjectCast<GameObject>(FindNamed(gameObjectName));
        return gameObject != nullptr ? gameObject->QueryComponent<MonoBehaviour>() : nullptr;
    }

    SceneLoadTestScriptingManager* m_Scripting = nullptr;
    dynamic_array<Object*> m_Made{kMemTest};
};

void ExpectStoredFields(MonoBehaviour* keeperBehaviour, MonoBehaviour* partnerBehaviour, Object* target)
{
    ASSERT_NE(keeperBehaviour, nullptr);
    ASSERT_NE(partnerBehaviour, nullptr);
    StoredKeeper* keeper = static_cast<StoredKeeper*>(keeperBehaviour->GetInstance());
    StoredKeeper* partner = static_cast<StoredKeeper*>(partnerBehaviour->GetInstance());
    ASSERT_NE(keeper, nullptr) << "the script instance is made while the component is read";
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(keeper), StoredKeeper::StaticClass());
    EXPECT_EQ(keeper->m_Count, 42);
    EXPECT_EQ(TextOf(keeper->m_Title), "bridge");
    ASSERT_FALSE(keeper->m_Scores.IsNull());
    ASSERT_EQ(keeper->m_Scores->Length(), 3);
    EXPECT_EQ((*keeper->m_Scores)[0], 3);
    EXPECT_EQ((*keeper->m_Scores)[1], 1);
    EXPECT_EQ((*keeper->m_Scores)[2], 4);
    ASSERT_FALSE(keeper->m_Target.IsNull());
    EXPECT_EQ(keeper->m_Target->GetCachedPtr(), static_cast<void*>(target));
    ASSERT_NE(target, nullptr);
    // References between script components reach the other component's own instance, both ways.
    EXPECT_EQ(keeper->m_Partner.Get(), partner);
    EXPECT_EQ(partner->m_Partner.Get(), keeper);
    EXPECT_EQ(partner->m_Count, 5);
    EXPECT_EQ(TextOf(partner->m_Title), "") << "a null text is stored empty";
    EXPECT_EQ(keeper->CountSeenByAwake(), 42) << "the fields are read before the behaviour wakes";
    EXPECT_EQ(partner->CountSeenByAwake(), 5);
    // Objects that script fields name before the scene's read reaches them are scene objects too.
    for (MonoBehaviour* behaviour : {keeperBehaviour, partnerBehaviour})
    {
        EXPECT_FALSE(behaviour->IsPersistent());
        EXPECT_TRUE(behaviour->DidAwake());
        EXPECT_TRUE(behaviour->GetGameObjectPtr()->IsActive());
    }
    EXPECT_FALSE(target->IsPersistent());
}

} // namespace ScriptComponentSceneLoadLocal

using namespace ScriptComponentSceneLoadLocal;

TEST_F(ScriptComponentSceneLoad, KeepsStoredFieldsWhenTheScriptAssetIsReadBeforeTheComponents)
{
    WriteScriptScene(ScriptPlace::First);
    DestroyMade();
    LogCapture capture;
    ASSERT_NE(LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0,
                                LoadSceneOperation::kAdditive, 0),
              nullptr);
    EXPECT_EQ(StoredKeeper::s_ConstructedOffMainThread, 2) << "both instances are made on the loading thread";
    ExpectStoredFields(LoadedBehaviourOn("Keeper"), LoadedBehaviourOn("Partner"), FindNamed("Keeper.Target"));
    for (const CapturedLogEntry& entry : capture.GetEntries())
        ADD_FAILURE() << "unexpected log entry: " << entry.message.c_str();
}

TEST_F(ScriptComponentSceneLoad, KeepsStoredFieldsWhenTheScriptAssetIsReadOnlyWhenAComponentNamesIt)
{
    WriteScriptScene(ScriptPlace::Last);
    DestroyMade();
    LogCapture capture;
    ASSERT_NE(LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0,
                                LoadSceneOperation::kAdditive, 0),
              nullptr);
    EXPECT_EQ(StoredKeeper::s_ConstructedOffMainThread, 2);
    ExpectStoredFields(LoadedBehaviourOn("Keeper"), LoadedBehaviourOn("Partner"), FindNamed("Keeper.Target"));
    for (const CapturedLogEntry& entry : capture.GetEntries())
        ADD_FAILURE() << "unexpected log entry: " << entry.message.c_str();
}

TEST_F(ScriptComponentSceneLoad, KeepsStoredFieldsThroughAnAsynchronousLoad)
{
    WriteScriptScene(ScriptPlace::Last);
    DestroyMade();
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Main", -1, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    RunLoadUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(StoredKeeper::s_ConstructedOffMainThread, 2);
    ExpectStoredFields(LoadedBehaviourOn("Keeper"), LoadedBehaviourOn("Partner"), FindNamed("Keeper.Target"));
}

TEST_F(ScriptComponentSceneLoad, LoadsAComponentWhoseScriptClassIsGoneWithoutInstanceAndReportsIt)
{
    WriteScriptScene(ScriptPlace::First, "Vanished");
    DestroyMade();
    LogCapture capture;
    QuarnScene* scene = LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0,
                                          LoadSceneOperation::kAdditive, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Keeper", "Partner"}));
    for (const char* name : {"Keeper", "Partner"})
    {
        MonoBehaviour* behaviour = LoadedBehaviourOn(name);
        ASSERT_NE(behaviour, nullptr) << name;
        EXPECT_EQ(behaviour->GetInstance(), nullptr) << name;
        EXPECT_NE(behaviour->GetScript(), nullptr) << "the component keeps its script asset";
    }
    // Per component: the read stops after the behaviour's own fields, short of the stored script
    // fields (the file's layout report), and, since the game world always plays here, the wake-up
    // reports the missing class.
    int layoutReports = 0;
    int missingReports = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
    {
        const std::string message = entry.message.c_str();
        if (message.rfind("A scripted object (script unknown or not yet loaded) has a different serialization "
                          "layout when loading. (Read 32 bytes but expected ",
                          0) == 0)
        {
            ++layoutReports;
            EXPECT_EQ(entry.type, LogType::Error);
        }
        else if (message == "The referenced script (SceneScriptTests.Vanished) on this Behaviour is missing!")
        {
            ++missingReports;
            EXPECT_EQ(entry.type, LogType::Warning);
            EXPECT_NE(entry.instanceID, 0);
        }
        else
            ADD_FAILURE() << "unexpected log entry: " << message;
    }
    EXPECT_EQ(layoutReports, 2);
    EXPECT_EQ(missingReports, 2);
}
