#pragma once
// EditorObjectMarkerList: one canvas marker per registered level editor object, made under this
// transform from markerPrefab (a missing prefab raises) and bound to the object. Markers exist only while
// the game runs its level-editor mode; in a level of type 1 only portals (kind 4) get one. Objects that
// register later arrive through the registry's events; a removed object's marker is destroyed at once
// (pool-aware), and an object's context menu open at that moment closes. Main thread.
#include "Game/Highlights/EditorObjectMarkerEntry.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace Brenvik
{
class EditorObjectRegistry;
class LevelSource;

class EditorObjectMarkerList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorObjectMarkerList, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // The base initialisation, the object registry and the level provider; then, in the level-editor
    // mode only, a marker for every object listed and the registry's events followed.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnAdded(Ref<LevelEditorObject> editorObject);
    void OnRemoved(Ref<LevelEditorObject> editorObject);

    Ref<EditorObjectRegistry> objectRegistry;
    Ref<LevelSource> levelProvider;
    Ref<System::Collections::Generic::List<EditorObjectMarkerEntry>> entries;
    Ref<QuarnEngine::GameObject> markerPrefab;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();

    Ref<System::Action<Ref<LevelEditorObject>>> m_OnAdded;
    Ref<System::Action<Ref<LevelEditorObject>>> m_OnRemoved;
};
} // namespace Brenvik
