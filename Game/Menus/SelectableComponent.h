#pragma once
// SelectableComponent: the base of components that show a state on their object's selectable control
// (the level items' toggles). The control is taken in the initialisation; a state is applied only while
// the object itself is active, since an inactive item's control is rebuilt when it shows again. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SelectableComponent : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SelectableComponent, Ostrevan::ExtendedBehaviour)

public:
    // Takes the object's selectable; subclasses yield this first.
    Ref<System::Object> OnInitialize() override;
    // ApplyState with the state, when the object itself is active (an active parent does not count).
    using Ostrevan::ExtendedBehaviour::SetState;
    void SetState(int32_t state);
    virtual void ApplyState(int32_t state) = 0;

    Ref<QuarnEngine::UI::Selectable> selectable;
};
} // namespace Brenvik
