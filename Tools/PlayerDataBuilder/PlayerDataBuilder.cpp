#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "SampleGame/Scripts/SampleBehaviours.h"

#include <cstdio>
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
    // A script component's type is its class and its script: each script has a type record of its
    // own (its fields make its layout), pointing at the file's script-type entry.
    void Add(Object& object, int64_t pathID, std::vector<uint8_t> data, int16_t scriptTypeIndex = -1)
    {
        const int32_t classID = object.GetTypeRecord()->classID;
        uint32_t typeIndex = 0;
        while (typeIndex < m_File.types.size() && (m_File.types[typeIndex].classID != classID ||
                                                   m_File.types[typeIndex].scriptTypeIndex != scriptTypeIndex))
            ++typeIndex;
        if (typeIndex == m_File.types.size())
        {
            m_Trees.push_back(std::make_unique<TypeTree>());
            GenerateTypeTree generate(*m_Trees.back(), 0, &object,
                                      static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
            object.TransferTypeTree(generate);
            WriterTypeRecord type;
            type.classID = classID;
            type.scriptTypeIndex = scriptTypeIndex;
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
    void Add(Object& object, int64_t pathID, const ReferenceTable& references = ReferenceTable(),
             int16_t scriptTypeIndex = -1)
    {
        Add(object, pathID, WriteObjectData(object, references), scriptTypeIndex);
    }
    // The file's external file list: local file index n + 1 is the n-th entry.
    void AddExternal(const std::string& pathName)
    {
        WriterExternal external;
        external.pathName = pathName;
        m_File.externals.push_back(external);
    }
    // A script-type entry: the script asset at (file index, path ID). Returns its index.
    int16_t AddScriptType(int32_t fileIndex, int64_t pathID)
    {
        m_File.scriptTypes.push_back(WriterScriptReference{fileIndex, pathID});
        return static_cast<int16_t>(m_File.scriptTypes.size() - 1);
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

    // An object made elsewhere that is destroyed with the rest.
    void Adopt(Object& object) { m_Objects.push_back(&object); }

private:
    std::vector<Object*> m_Objects;
};

// The sample's script classes: one asset each in "globalgamemanagers.assets" after its preload data.
// (The classes are asked for when needed: they exist once the runtime registered the module.)
struct SampleScript
{
    ScriptingClassPtr (*klass)();
    int64_t pathID;
};
const SampleScript kSampleScripts[] = {
    {[] { return static_cast<ScriptingClassPtr>(SampleGame::Mover::StaticClass()); }, 2},
    {[] { return static_cast<ScriptingClassPtr>(SampleGame::TouchReactor::StaticClass()); }, 3},
    {[] { return static_cast<ScriptingClassPtr>(SampleGame::LifecycleLogger::StaticClass()); }, 4},
};
constexpr int32_t kAssetsFileIndex = 1; // "globalgamemanagers.assets" in the other files' external lists

// The object's data with the stored length of the marker string (which the caller put into one of
// its string fields) replaced by one that runs past the object's end.
std::vector<uint8_t> CorruptMarkedString(std::vector<uint8_t> data)
{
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

std::vector<uint8_t> CorruptedPlayerSettingsData(PlayerSettings& settings)
{
    settings.companyName = kCorruptionMarker;
    return CorruptMarkedString(WriteObjectData(settings, ReferenceTable()));
}

// The sample's quality levels: three of the built-in ones, the middle one current, so that a player
// that did not read them would start on other levels.
QualitySettings& SampleQualitySettings(Objects& objects)
{
    QualitySettings& quality = objects.Make<QualitySettings>();
    dynamic_array<QualitySetting> levels;
    for (int32_t builtin : {1, 2, 3})
        levels.push_back(MakeBuiltinQualityLevel(builtin));
    quality.SetLevels(levels);
    quality.SetStoredCurrentIndex(1);
    return quality;
}

bool WriteGlobalGameManagers(const std::string& folder, const PlayerDataOptions& options, Objects& objects,
                             MonoManager& monoManager, const ReferenceTable& scriptReferences, std::string* error)
{
    FileBuilder file;
    file.AddExternal("globalgamemanagers.assets");
    PlayerSettings& player = objects.Make<PlayerSettings>();
    player.productName = "Quarn";
    if (options.corruptPlayerSettings)
        file.Add(player, kPlayerSettingsSlot + 1, CorruptedPlayerSettingsData(player));
    else
        file.Add(player, kPlayerSettingsSlot + 1);
    if (!options.omitInputManager)
        file.Add(objects.Make<InputManager>(), kInputManagerSlot + 1);
    file.Add(objects.Make<TagManager>(), kTagManagerSlot + 1);
    file.Add(monoManager, kMonoManagerSlot + 1, scriptReferences);
    file.Add(objects.Make<GraphicsSettings>(), kGraphicsSettingsSlot + 1);
    file.Add(objects.Make<TimeManager>(), kTimeManagerSlot + 1);
    file.Add(objects.Make<DelayedCallManager>(), kDelayedCallManagerSlot + 1);
    BuildSettings& build = objects.Make<BuildSettings>();
    for (const std::string& scene : options.scenes)
        build.m_Scenes.push_back(core::string(scene.c_str()));
    build.m_Version = options.buildSettingsVersion.empty() ? BuildSettings::kOldestCompatibleVersion
                                                           : options.buildSettingsVersion.c_str();
    build.usesOnMouseEvents = false; // the sample has no mouse-event receivers: no per-frame hit tests
    file.Add(build, kBuildSettingsSlot + 1);
    file.Add(SampleQualitySettings(objects), kQualitySettingsSlot + 1);
    file.Add(objects.Make<ResourceManager>(), kResourceManagerSlot + 1); // nothing loadable by path yet
    file.Add(objects.Make<Physics2DSettings>(), kPhysics2DSettingsSlot + 1);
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

// The script manager the player loads into slot 5, started here too, so that the sample's script
// classes resolve while their assets and components are written: the engine's main assembly, the
// engine's module assemblies (marked as such), then the game's.
MonoManager& StartScriptManager(Objects& objects)
{
    MonoManager& manager = objects.Make<MonoManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    names.push_back(core::string("QuarnEngine.dll"));
    kinds.push_back(0);
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    kinds.push_back(kScriptingAssemblyEngineModule);
    names.push_back(core::string("QuarnEngine.Physics2DModule.dll"));
    kinds.push_back(kScriptingAssemblyEngineModule);
    names.push_back(core::string("SampleGame.dll"));
    kinds.push_back(0);
    manager.SetAssemblyList(names, kinds);
    SetManagerInContext(kMonoManagerSlot, &manager);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    return manager;
}

// "globalgamemanagers.assets": its preload data at 1, then the sample's script assets.
bool WriteGlobalAssets(const std::string& path, Objects& objects, const std::vector<MonoScript*>& scripts,
                       std::string* error)
{
    FileBuilder file;
    file.Add(objects.Make<PreloadData>(), 1);
    for (size_t i = 0; i < scripts.size(); ++i)
        file.Add(*scripts[i], kSampleScripts[i].pathID);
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

// A script component of the script's class on the game object; its script instance, or null.
template <class T> T* AddScriptComponent(GameObject& gameObject, MonoScript& script)
{
    // The script manager lists the script asset of the class, so the component takes that one.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        AddComponent(gameObject, MonoBehaviour::GetTypeStatic(), script.GetScriptClass()));
    if (behaviour == nullptr || behaviour->GetScript() != &script)
        return nullptr;
    return static_cast<T*>(behaviour->GetInstance());
}

template <class T> T* WrapperOf(Object* object)
{
    return static_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// The first scene: a bridge of three links that the mover slides, a touch reactor that pauses and
// resumes the mover, and the main camera, which logs its life cycle. Every game object has a
// transform.
bool WriteFirstScene(const std::string& path, const std::vector<MonoScript*>& scripts, bool corruptObject,
                     std::string* error)
{
    using namespace SampleGame;
    GameObject& bridge = MakeGameObject("Bridge", nullptr);
    for (const char* link : {"Link0", "Link1", "Link2"})
        MakeGameObject(link, bridge.QueryTransform());
    GameObject& camera = MakeGameObject("Main Camera", nullptr);
    constexpr uint16_t kMainCameraTag = 5; // a built-in tag
    camera.SetTag(kMainCameraTag);
    AddComponent(camera, Camera::GetTypeStatic());
    GameObject& touches = MakeGameObject(corruptObject ? kCorruptionMarker : "Touch Input", nullptr);

    Mover* mover = AddScriptComponent<Mover>(bridge, *scripts[0]);
    TouchReactor* reactor = AddScriptComponent<TouchReactor>(touches, *scripts[1]);
    LifecycleLogger* logger = AddScriptComponent<LifecycleLogger>(camera, *scripts[2]);
    if (mover == nullptr || reactor == nullptr || logger == nullptr)
    {
        if (error != nullptr)
            *error = "the sample's script components could not be made (is SampleGame.dll registered?)";
        DestroyObjectHighLevel(&bridge);
        DestroyObjectHighLevel(&camera);
        DestroyObjectHighLevel(&touches);
        return false;
    }
    Transform& bridgeTransform = *bridge.QueryTransform();
    mover->velocity = QuarnEngine::Vector3{0.5f, 0.0f, 0.0f};
    mover->range = 0.5f;
    mover->targets = System::Array<QuarnEngine::Transform>::New(static_cast<int32_t>(bridgeTransform.GetChildrenCount()));
    for (size_t i = 0; i < bridgeTransform.GetChildrenCount(); ++i)
        (*mover->targets)[static_cast<int32_t>(i)] = WrapperOf<QuarnEngine::Transform>(&bridgeTransform.GetChild(i));
    reactor->toggled = WrapperOf<QuarnEngine::Behaviour>(bridge.QueryComponent<MonoBehaviour>());
    logger->label = System::String::FromUtf8("camera");

    // Each root, its components, then each child with its components, depth first.
    std::vector<Object*> stored;
    std::vector<Object*> pending = {&bridge, &camera, &touches};
    while (!pending.empty())
    {
        GameObject* gameObject = static_cast<GameObject*>(pending.front());
        pending.erase(pending.begin());
        stored.push_back(gameObject);
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            stored.push_back(gameObject->GetComponentPtrAtIndex(i));
        Transform& transform = *gameObject->QueryTransform();
        for (size_t i = transform.GetChildrenCount(); i-- > 0;)
            pending.insert(pending.begin(), &transform.GetChild(i).GetGameObject());
    }
    ReferenceTable references;
    for (size_t i = 0; i < stored.size(); ++i)
        references[stored[i]->GetInstanceID()] = {0, static_cast<int64_t>(i + 1)};
    for (size_t i = 0; i < scripts.size(); ++i)
        references[scripts[i]->GetInstanceID()] = {kAssetsFileIndex, kSampleScripts[i].pathID};
    FileBuilder file;
    file.AddExternal("globalgamemanagers.assets");
    std::vector<int16_t> scriptTypes;
    for (size_t i = 0; i < scripts.size(); ++i)
        scriptTypes.push_back(file.AddScriptType(kAssetsFileIndex, kSampleScripts[i].pathID));
    for (size_t i = 0; i < stored.size(); ++i)
    {
        int16_t scriptType = -1;
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(stored[i]))
        {
            for (size_t s = 0; s < scripts.size(); ++s)
                if (behaviour->GetScript() == scripts[s])
                    scriptType = scriptTypes[s];
        }
        std::vector<uint8_t> data = WriteObjectData(*stored[i], references);
        if (corruptObject && stored[i] == &touches)
            data = CorruptMarkedString(std::move(data));
        file.Add(*stored[i], static_cast<int64_t>(i + 1), std::move(data), scriptType);
    }
    const bool written = file.WriteTo(path, error);
    DestroyObjectHighLevel(&bridge);
    DestroyObjectHighLevel(&camera);
    DestroyObjectHighLevel(&touches);
    return written;
}
} // namespace PlayerDataBuilderCpp

bool WritePlayerDataFolder(const std::string& folder, const PlayerDataOptions& options, std::string* error)
{
    using namespace PlayerDataBuilderCpp;
    Objects objects;
    MonoManager& monoManager = StartScriptManager(objects);
    std::vector<MonoScript*> scripts;
    ReferenceTable scriptReferences;
    for (const SampleScript& sample : kSampleScripts)
    {
        MonoScript* script = MonoScript::CreateScriptForClass(sample.klass());
        objects.Adopt(*script);
        scripts.push_back(script);
        scriptReferences[script->GetInstanceID()] = {kAssetsFileIndex, sample.pathID};
    }
    const bool written = WriteGlobalGameManagers(folder, options, objects, monoManager, scriptReferences, error) &&
                         WriteGlobalAssets(folder + "/globalgamemanagers.assets", objects, scripts, error) &&
                         WriteFirstScene(folder + "/level0", scripts, options.corruptSceneObject, error) &&
                         WritePreloadDataFile(folder + "/sharedassets0.assets", objects, error);
    SetManagerInContext(kMonoManagerSlot, nullptr);
    return written;
}
