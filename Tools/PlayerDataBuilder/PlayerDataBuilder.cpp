#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cstring>
#include <memory>

namespace PlayerDataBuilderCpp
{
// The player settings' company name in a folder whose player settings are to be damaged: its
// stored length is then replaced by one that runs past the object's end.
const char kCorruptionMarker[] = "corrupt-me";

// Collects the objects of one file with their type trees; the trees live as long as the builder.
class FileBuilder
{
public:
    void Add(Object& object, int64_t pathID, std::vector<uint8_t> data)
    {
        const int32_t classID = object.GetTypeRecord()->classID;
        uint32_t typeIndex = 0;
        while (typeIndex < m_File.types.size() && m_File.types[typeIndex].classID != classID)
            ++typeIndex;
        if (typeIndex == m_File.types.size())
        {
            m_Trees.push_back(std::make_unique<TypeTree>());
            GenerateTypeTree generate(*m_Trees.back(), 0, &object,
                                      static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
            object.TransferTypeTree(generate);
            WriterTypeRecord type;
            type.classID = classID;
            type.tree = m_Trees.back().get();
            m_File.types.push_back(type);
        }
        WriterObject stored;
        stored.pathID = pathID;
        stored.typeID = typeIndex;
        stored.classID = static_cast<int16_t>(classID);
        stored.data = std::move(data);
        m_File.objects.push_back(std::move(stored));
    }
    void Add(Object& object, int64_t pathID, const ReferenceTable& references = ReferenceTable())
    {
        Add(object, pathID, WriteObjectData(object, references));
    }

    bool WriteTo(const std::string& path, std::string* error)
    {
        m_File.targetPlatform = 9;
        m_File.typeTreeEnabled = true;
        if (WriteBytesToFile(path, WriteSerializedFile(m_File)))
            return true;
        if (error != nullptr)
            *error = "cannot write " + path;
        return false;
    }

private:
    SerializedFileDescription m_File;
    std::vector<std::unique_ptr<TypeTree>> m_Trees;
};

// Engine objects made for writing only, destroyed when the builder is done.
class Objects
{
public:
    ~Objects()
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    template <class T> T& Make()
    {
        T* object = Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
        object->Reset();
        m_Objects.push_back(object);
        return *object;
    }

private:
    std::vector<Object*> m_Objects;
};

std::vector<uint8_t> CorruptedPlayerSettingsData(PlayerSettings& settings)
{
    settings.companyName = kCorruptionMarker;
    std::vector<uint8_t> data = WriteObjectData(settings, ReferenceTable());
    const size_t length = strlen(kCorruptionMarker);
    for (size_t at = 4; at + length <= data.size(); ++at)
    {
        if (memcmp(&data[at], kCorruptionMarker, length) == 0)
        {
            const uint32_t huge = 0x7ffffff0u;
            memcpy(&data[at - 4], &huge, sizeof(huge));
            break;
        }
    }
    return data;
}

bool WriteGlobalGameManagers(const std::string& folder, const PlayerDataOptions& options, Objects& objects,
                             std::string* error)
{
    FileBuilder file;
    PlayerSettings& player = objects.Make<PlayerSettings>();
    player.productName = "Quarn";
    if (options.corruptPlayerSettings)
        file.Add(player, kPlayerSettingsSlot + 1, CorruptedPlayerSettingsData(player));
    else
        file.Add(player, kPlayerSettingsSlot + 1);
    if (!options.omitInputManager)
        file.Add(objects.Make<InputManager>(), kInputManagerSlot + 1);
    file.Add(objects.Make<GraphicsSettings>(), kGraphicsSettingsSlot + 1);
    file.Add(objects.Make<TimeManager>(), kTimeManagerSlot + 1);
    BuildSettings& build = objects.Make<BuildSettings>();
    for (const std::string& scene : options.scenes)
        build.m_Scenes.push_back(core::string(scene.c_str()));
    build.m_Version = options.buildSettingsVersion.empty() ? BuildSettings::kOldestCompatibleVersion
                                                           : options.buildSettingsVersion.c_str();
    file.Add(build, kBuildSettingsSlot + 1);
    file.Add(objects.Make<QualitySettings>(), kQualitySettingsSlot + 1);
    file.Add(objects.Make<ResourceManager>(), kResourceManagerSlot + 1); // nothing loadable by path yet
    file.Add(objects.Make<RuntimeInitializeOnLoadManager>(), kRuntimeInitializeOnLoadManagerSlot + 1);
    return file.WriteTo(folder + "/globalgamemanagers", error);
}

// A file whose first object is its (empty) preload data.
bool WritePreloadDataFile(const std::string& path, Objects& objects, std::string* error)
{
    FileBuilder file;
    file.Add(objects.Make<PreloadData>(), 1);
    return file.WriteTo(path, error);
}
// A game object with its transform, active, in no file yet.
GameObject& MakeGameObject(const char* name, Transform* parent)
{
    GameObject* gameObject = Object::Produce<GameObject>(0, kMemBaseObject, ObjectCreationMode::Default);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::GetTypeStatic()));
    gameObject->Activate();
    if (parent != nullptr && transform != nullptr)
        transform->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
    return *gameObject;
}

// The first scene: a bridge of three links and a camera, each a game object with its transform.
bool WriteFirstScene(const std::string& path, std::string* error)
{
    GameObject& bridge = MakeGameObject("Bridge", nullptr);
    for (const char* link : {"Link0", "Link1", "Link2"})
        MakeGameObject(link, bridge.QueryTransform());
    GameObject& camera = MakeGameObject("Camera", nullptr);
    std::vector<Object*> stored;
    for (GameObject* root : {&bridge, &camera})
    {
        stored.push_back(root);
        stored.push_back(root->QueryTransform());
        Transform& transform = *root->QueryTransform();
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            stored.push_back(&transform.GetChild(i).GetGameObject());
            stored.push_back(&transform.GetChild(i));
        }
    }
    ReferenceTable references;
    for (size_t i = 0; i < stored.size(); ++i)
        references[stored[i]->GetInstanceID()] = {0, static_cast<int64_t>(i + 1)};
    FileBuilder file;
    for (size_t i = 0; i < stored.size(); ++i)
        file.Add(*stored[i], static_cast<int64_t>(i + 1), references);
    const bool written = file.WriteTo(path, error);
    DestroyObjectHighLevel(&bridge);
    DestroyObjectHighLevel(&camera);
    return written;
}
} // namespace PlayerDataBuilderCpp

bool WritePlayerDataFolder(const std::string& folder, const PlayerDataOptions& options, std::string* error)
{
    using namespace PlayerDataBuilderCpp;
    Objects objects;
    return WriteGlobalGameManagers(folder, options, objects, error) &&
           WritePreloadDataFile(folder + "/globalgamemanagers.assets", objects, error) &&
           WriteFirstScene(folder + "/level0", error) &&
           WritePreloadDataFile(folder + "/sharedassets0.assets", objects, error);
}
