#pragma once
// HighlightMarkerList: one canvas marker per registered highlight element, made under this transform
// from the element's marker prefab and bound to the element and its editor object; an element without a
// prefab gets an entry and no marker. Markers exist only while the game runs its level-editor mode (the
// current level is one opened in the editor); elements that register later arrive through the registry's
// events, and a removed element's marker is destroyed at once (pool-aware). Main thread.
#include "Game/Highlights/HighlightMarkerEntry.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"

#include <functional>

namespace Brenvik
{
class HighlightRegistry;

class HighlightMarkerList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(HighlightMarkerList, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // The base initialisation and the registry; then, in the level-editor mode only, a marker for every
    // element listed and the registry's events followed.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnAdded(Ref<IHighlightElement> element);
    void OnRemoved(Ref<IHighlightElement> element);

    // Whether the current level is one opened in the level editor (false without a level source).
    static bool InLevelEditorMode();
    // The prefab's copy under the parent, made through the pool and bound by bind inside one initialisation
    // batch (ended also when an exception passes), so that the marker wakes bound; activated like the
    // prefab.
    SCRIPT_HIDDEN static Ref<QuarnEngine::GameObject> MakeMarker(Ref<QuarnEngine::GameObject> prefab, Ref<QuarnEngine::Transform> parent,
                                                                 const std::function<void(Ref<QuarnEngine::GameObject>)>& bind);
    // The marker's EditorObjectHolder (any value node of a level editor object) takes the object.
    static void BindEditorObject(Ref<QuarnEngine::GameObject> marker, Ref<LevelEditorObject> object);

    Ref<HighlightRegistry> registry;
    Ref<System::Collections::Generic::List<HighlightMarkerEntry>> entries;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();

    Ref<System::Action<Ref<IHighlightElement>>> m_OnAdded;
    Ref<System::Action<Ref<IHighlightElement>>> m_OnRemoved;
};
} // namespace Brenvik
