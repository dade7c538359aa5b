#pragma once
// EditorObjectFactory: turns a prefab key of an object kind's variants into a live level editor object and
// removes such objects again. Each created object goes under a container named after its kind's
// containerName, below the scene's level content root (found by name, again whenever the kept one is
// gone); a missing container is made on demand. Its initialisation asks the scene's prefab source (the
// asset bundle manager) for the prefab of every variant of every kind in a level made with the level
// editor, of the portal kind only in any other level, and ends once every answer came back; two kinds
// sharing a prefab key fail it. Without a prefab source the prefabs are scene data. A key without a
// prefab raises KeyNotFoundException. Creating needs the game to be playing. One a scene; main thread.
#include "Game/LevelLoading/IPrefabSource.h"
#include "Game/Menus/PlacedObjects/IObjectRemover.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class ILevelProvider;
class LevelEditor;
class LevelEditorObject;

class EditorObjectFactory final : public Ostrevan::Singleton<EditorObjectFactory>, public IObjectRemover
{
    SCRIPT_CLASS(EditorObjectFactory, Ostrevan::Singleton<EditorObjectFactory>)

public:
    // The scene object the level's editor objects live under.
    SCRIPT_HIDDEN static constexpr const char* kContentRootName = "Level Content";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The copy gets an objectId of its own. A prefab without a LevelEditorObject gives none, and its copy
    // is destroyed at once.
    Ref<LevelEditorObject> Create(Ref<System::String> prefabKey);
    // At once, so that the registry's counts and searches see the change immediately.
    void Destroy(Ref<LevelEditorObject> object);
    // IObjectRemover: Destroy of the object's editor object.
    void RemoveObject(Ref<QuarnEngine::Component> object) override;
    // The root for an empty or missing name.
    Ref<QuarnEngine::Transform> GetContainer(Ref<System::String> name);
    bool HasPrefab(Ref<System::String> prefabKey);
    static Ref<QuarnEngine::Transform> GetContentRoot();

    Ref<IPrefabSource> assetLoader;
    Ref<LevelEditor> levelEditor;
    Ref<ILevelProvider> levelProvider;
    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>> prefabs;
    // The prefab answers still to come.
    int32_t pendingLoads = 0;
    // A key answered twice: the initialisation fails on it.
    Ref<System::String> repeatedKey;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> LoadPrefabs();
    // The prefab keys the current level may use, in catalogue order.
    SCRIPT_HIDDEN Ref<System::Collections::Generic::List<System::String>> ChoosePrefabKeys();
    SCRIPT_HIDDEN void Request(Ref<System::String> key);
    SCRIPT_HIDDEN void OnPrefabLoaded(Ref<System::String> key, Ref<QuarnEngine::GameObject> prefab);
    SCRIPT_HIDDEN void FailOnRepeatedKey();
    SCRIPT_HIDDEN static inline Ref<QuarnEngine::Transform> s_ContentRoot;
};
} // namespace Brenvik
