#pragma once
// HighlightElement: the base of the connectable objects' highlight elements. It resolves the highlight
// registry and its object's LevelEditorObject, registers once that is done and unregisters when
// destroyed (disabling leaves it registered); its state changes only through UpdateState and the State
// write, which notifies the change listeners when the value changes. A marker bound to it holds the
// element in its HighlightElementHolder. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class HighlightRegistry;

class HighlightElement : public Ostrevan::ExtendedBehaviour, public IHighlightElement
{
    SCRIPT_CLASS(HighlightElement, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The base initialisation, the registry and the owner in one step, then the registration; the
    // elements' own routines start with it.
    Ref<System::Collections::IEnumerator> Initialize();
    void OnDestroy();

    int32_t get_State() override { return state; }
    void set_State(int32_t value) override;
    Ref<LevelEditorObject> get_Owner() override { return owner; }
    Ref<QuarnEngine::Transform> get_Transform() override;
    void BindMarker(Ref<QuarnEngine::GameObject> marker) override;

    Ref<HighlightRegistry> registry;
    Ref<LevelEditorObject> owner;
    int32_t state = HighlightStates::kNone;
};
} // namespace Brenvik
