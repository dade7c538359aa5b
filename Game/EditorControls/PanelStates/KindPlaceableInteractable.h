#pragma once
// A group of the level editor's panel usable while another object of the kind source's kind may still be placed; it
// recomputes its flag whenever the object registry changes. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/Menus/CanvasGroupInteractable.h"

namespace Brenvik
{
class EditorObjectRegistry;
class LevelEditorObject;

class KindPlaceableInteractable final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(KindPlaceableInteractable, CanvasGroupInteractable)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnRefresh() override;
    // Interactable while the source has a kind that the registry lets be placed once more.
    void UpdateInteractable();

    Ref<EditorObjectRegistry> registry;
    Ref<KindSource> kindSource;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void OnRegistryChanged(Ref<LevelEditorObject> object) { UpdateInteractable(); }

    Ref<System::Action<Ref<LevelEditorObject>>> m_OnChanged;
};
} // namespace Brenvik
