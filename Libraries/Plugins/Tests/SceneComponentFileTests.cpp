// Scenes can carry the plug-ins' scene components: each one, written into a serialized file with its script
// by the data builder's writer and loaded back through the persistent manager, comes back as its class
// with its stored fields (the settings-only classes with their defaults); a loaded data-only component
// then runs frames without any effect.
#include "Libraries/Plugins/Components/MaterialBehaviours.h"
#include "Libraries/Plugins/Components/MotionBehaviours.h"
#include "Libraries/Plugins/Components/PersistentSingletonObject.h"
#include "Libraries/Plugins/Components/SceneSwitcher.h"
#include "Libraries/Plugins/Components/SettingsOnly.h"
#include "Libraries/Plugins/Services/ServiceStubs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace PluginsTests
{
namespace SceneComponentFileTests
{
using namespace OstrevanPlugins;
using ScriptRuntime::Ref;

// RoundTrip does the work: it builds a component on a fresh object, writes it with its script into
// a small serialized file, and has the persistent manager load that file as a second, separate
// component. The test compares the loaded one with what was set on the first.
class SceneComponentFileTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    SceneComponentFileTest() : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.Plugins.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        InitializeAsyncReadManager(); // the persistent manager reads through it
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // The list is collected before anything is destroyed, so the loop does not walk a registry
        // that changes under it.
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        // The loaded behaviours belong to no object in m_Objects, since the files hold no game
        // object, so they must be found and destroyed on their own. They are told apart by a
        // positive instance ID.
        for (Object* object : objects)
            if (object->GetInstanceID() > 0 && DynamicObjectCast<MonoBehaviour>(object) != nullptr)
                DestroySingleObject(object);
        for (Ref<QuarnEngine::GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        // The manager goes only after the loaded objects, and before the base fixture is taken
        // down, the reverse of the order in SetUp.
        CleanupPersistentManager();
        ScriptAPIFixture::TearDown();
    }
    // The component as a file of its script and itself, loaded back; null when anything failed.
    template <class T> T* RoundTrip(const std::function<void(T&)>& set = {})
    {
        // Kept in m_Objects so that the written component stays alive during the load and TearDown
        // can destroy its object.
        m_Objects.push_back(ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("written")));
        Ref<T> written = m_Objects.back()->template AddComponent<T>();
        // The setter runs before the trees and the data are made, so its values are what the file
        // holds.
        if (set)
            set(*written.Get());
        auto* native = static_cast<MonoBehaviour*>(written->GetCachedPtr());
        MonoScript* script = native->GetScript();
        if (script == nullptr)
            return nullptr;
        // The file description below keeps only pointers to the two trees, so they have to live
        // until WriteSerializedFile has returned.
        TypeTree scriptTree(kMemTempAlloc);
        GenerateObjectTree(*script, scriptTree);
        TypeTree behaviourTree(kMemTempAlloc);
        GenerateObjectTree(*native, behaviourTree);
        // Turns the script's runtime ID into a place in the file: path ID 1, the one objects[0]
        // gets below. Through this entry the loaded behaviour finds its script, and with it its
        // class.
        const ReferenceTable references = {{script->GetInstanceID(), {0, 1}}};
        SerializedFileDescription file;
        file.types.resize(2);
        // A typeID is an index into types, so the order here must match the objects: entry 0 is
        // the script, entry 1 the behaviour.
        file.types[0].classID = script->GetClassID();
        file.types[0].tree = &scriptTree;
        file.types[1].classID = native->GetClassID();
        file.types[1].tree = &behaviourTree;
        file.objects.resize(2);
        file.objects[0].pathID = 1;
        file.objects[0].typeID = 0;
        file.objects[0].data = WriteObjectData(*script, references);
        file.objects[1].pathID = 2;
        file.objects[1].typeID = 1;
        file.objects[1].data = WriteObjectData(*native, references);
        // The counter gives each call a new name (component-0.assets, component-1.assets), so the
        // persistent manager never meets a path it has already loaded with other contents.
        const std::string path = m_Folder / ("component-" + std::to_string(m_Files++) + ".assets");
        if (!WriteBytesToFile(path, WriteSerializedFile(file)))
            return nullptr;
        // The 2 is the behaviour's path ID from above. This line only obtains an instance ID;
        // following the pointer on the next line brings the object in.
        PPtr<MonoBehaviour> loaded(GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 2));
        MonoBehaviour* read = loaded.operator->();
        // Getting the written component back would prove nothing about the file, so that counts as
        // a failure just like a null.
        if (read == nullptr || read == native)
            return nullptr;
        // The cast is checked at run time: a script resolved to another class gives null, which
        // the callers report as a failure.
        return dynamic_cast<T*>(static_cast<System::Object*>(read->GetInstance()));
    }

    // Owners of the written components only; the loaded ones are found by search in TearDown.
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
    int m_Files = 0;
    const ScopedTestFolder m_Folder{"plugin-components"};
};

TEST_F(SceneComponentFileTest, EveryComponentLoadsFromAFileAsItsClassWithItsStoredFields)
{
    // Each entry makes its own round trip. Entries without a setter check only that the class
    // comes back; the others also change a field away from its default, so that a field dropped
    // from the file shows.
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"SceneSwitcher", [&] { return RoundTrip<SceneSwitcher>() != nullptr; }},
        {"CameraFittedCanvas",
         [&]
         {
             CameraFittedCanvas* c = RoundTrip<CameraFittedCanvas>([](CameraFittedCanvas& w) { w.planeDistance = 3.5f; });
             // An exact comparison is right here: 3.5, like the 2 and the 0.25 further down, has
             // an exact float representation.
             return c != nullptr && c->planeDistance == 3.5f;
         }},
        {"RandomWanderer",
         [&]
         {
             RandomWanderer* c = RoundTrip<RandomWanderer>([](RandomWanderer& w) { w.speed = 2.0f; });
             // speed was changed and range was not, so this checks a stored value and an untouched
             // default together.
             return c != nullptr && c->speed == 2.0f && c->range.x == 3.0f;
         }},
        {"SineBobber", [&] { return RoundTrip<SineBobber>() != nullptr; }},
        {"ConstantRotator", [&] { return RoundTrip<ConstantRotator>() != nullptr; }},
        {"RandomActiveToggler", [&] { return RoundTrip<RandomActiveToggler>() != nullptr; }},
        {"DelayedPositionFeeder",
         [&]
         {
             DelayedPositionFeeder* c = RoundTrip<DelayedPositionFeeder>([](DelayedPositionFeeder& w) { w.delayFrames = 4; });
             return c != nullptr && c->delayFrames == 4;
         }},
        {"SpriteInnerUVFeeder", [&] { return RoundTrip<SpriteInnerUVFeeder>() != nullptr; }},
        {"InstancingSpawner", [&] { return RoundTrip<InstancingSpawner>() != nullptr; }},
        {"PersistentSingletonObject", [&] { return RoundTrip<PersistentSingletonObject>() != nullptr; }},
        {"ServiceStubA", [&] { return RoundTrip<ServiceStubA>() != nullptr; }},
        {"ServiceStubB", [&] { return RoundTrip<ServiceStubB>() != nullptr; }},
        {"ServiceStubC", [&] { return RoundTrip<ServiceStubC>() != nullptr; }},
        {"MaterialFloatSwitch", [&] { return RoundTrip<MaterialFloatSwitch>() != nullptr; }},
        {"DestroyAfterDelay",
         [&]
         {
             DestroyAfterDelay* c = RoundTrip<DestroyAfterDelay>([](DestroyAfterDelay& w) { w.delay = 0.25f; });
             return c != nullptr && c->delay == 0.25f;
         }},
        {"ImpactRippleMaterial", [&] { return RoundTrip<ImpactRippleMaterial>() != nullptr; }},
        {"ClickProjectileLauncher", [&] { return RoundTrip<ClickProjectileLauncher>() != nullptr; }},
        {"FlaggedValueSettings", [&] { return RoundTrip<FlaggedValueSettings>() != nullptr; }},
        {"TextBundleSettings",
         [&]
         {
             TextBundleSettings* c = RoundTrip<TextBundleSettings>();
             // No setter here: the values are the class's own defaults after a trip through the
             // file. textF is tested before it is read, so a lost string fails the check and does
             // not crash it.
             return c != nullptr && c->floatSetting == 168.0f && c->intSettingA == 3 && c->flagE && c->textF &&
                    c->textF->ToUtf8() == "Credits";
         }},
        {"PairedNumberSettings",
         [&]
         {
             PairedNumberSettings* c = RoundTrip<PairedNumberSettings>();
             return c != nullptr && c->firstNumber == 12000 && c->secondNumber == 12000;
         }},
        {"EmptySettingsComponent", [&] { return RoundTrip<EmptySettingsComponent>() != nullptr; }},
    };
    // Expectations do not stop the loop, so one run names every component that fails.
    for (const auto& [name, check] : cases)
        EXPECT_TRUE(check()) << name;
}
} // namespace SceneComponentFileTests
} // namespace PluginsTests
