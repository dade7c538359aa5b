// The buoyancy multiplier stored under its former, misspelt field name: a serialized file whose component
// holds "bouyancyMultiplicator" loads into multiplier through the converting read; a name the field never
// had leaves it at its default.
#include "Game/Hazards/BuoyancyMultiplier.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <string>
#include <vector>

namespace GameTests
{
namespace
{
class BuoyancyMultiplierTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // A new persistent manager hands out the positive IDs of loaded objects from the start again: what
        // an earlier scene load left alive would answer them.
        DestroyLoadedObjects();
        InitializeAsyncReadManager(); // the persistent manager reads through it
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        DestroyLoadedObjects();
        CleanupPersistentManager();
        SimulationSceneFixture::TearDown();
    }
    static void DestroyLoadedObjects()
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (Object* object : objects)
            if (object->GetInstanceID() > 0)
                if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
                    DestroyObjectHighLevel(gameObject);
        objects.clear();
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (Object* object : objects)
            if (object->GetInstanceID() > 0)
                DestroySingleObject(object);
    }

    // A file of the behaviour's script and the behaviour (multiplier 0.5), its field stored under that
    // name, both with their layouts; the behaviour as loaded from it.
    MonoBehaviour* WriteAndLoad(const char* storedName, const std::string& fileName)
    {
        Ref<Brenvik::BuoyancyMultiplier> written = Make("floater")->AddComponent<Brenvik::BuoyancyMultiplier>();
        written->multiplier = 0.5f;
        auto* native = static_cast<MonoBehaviour*>(written->GetCachedPtr());
        MonoScript* script = native->GetScript();
        EXPECT_NE(script, nullptr);
        if (script == nullptr)
            return nullptr;
        TypeTree scriptTree(kMemTempAlloc);
        GenerateObjectTree(*script, scriptTree);
        TypeTree behaviourTree(kMemTempAlloc);
        GenerateObjectTree(*native, behaviourTree);
        EXPECT_TRUE(RenameStoredField(behaviourTree, 1, "multiplier", storedName));

        const ReferenceTable references = {{script->GetInstanceID(), {0, 1}}};
        SerializedFileDescription file;
        file.types.resize(2);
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
        const std::string path = m_Folder / fileName;
        EXPECT_TRUE(WriteBytesToFile(path, WriteSerializedFile(file)));

        PPtr<MonoBehaviour> loaded(GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 2));
        MonoBehaviour* read = loaded.operator->();
        EXPECT_NE(read, native) << "read from the file, not the live behaviour";
        return read;
    }

    // The files the test writes; removed after the persistent manager closed them (TearDown).
    const ScopedTestFolder m_Folder{"buoyancy"};
};
} // namespace

TEST_F(BuoyancyMultiplierTest, AFileStoringTheFormerFieldNameLoadsIntoTheMultiplier)
{
    struct Case
    {
        const char* storedName;
        float multiplier;
    };
    const Case cases[] = {
        {"bouyancyMultiplicator", 0.5f}, // the former name
        {"multiplier", 0.5f},            // the name of today
        {"buoyancyFactor", 1.0f},        // a name it never had: the default stays
    };
    int32_t index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.storedName);
        MonoBehaviour* read = WriteAndLoad(c.storedName, "buoyancy-" + std::to_string(index++) + ".assets");
        ASSERT_NE(read, nullptr);
        auto* fields = static_cast<Brenvik::BuoyancyMultiplier*>(read->GetInstance());
        ASSERT_NE(fields, nullptr) << "the script was found";
        EXPECT_FLOAT_EQ(fields->multiplier, c.multiplier);
    }
    EXPECT_EQ(CountLogged("missing"), 0);
}
} // namespace GameTests
