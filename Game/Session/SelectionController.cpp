/*
 * Keeps a live pick and a live selection or focus from existing together, while selection and
 * focus may coexist. SetPicked with a live part clears the other two through Store, and Store with
 * a live value clears the pick through SetPicked. The mutual calls end because clearing passes
 * null, which is not alive and clears nothing further. Each changed field notifies, so one pick
 * can notify up to three times.
 */
#include "Game/Session/SelectionController.h"

#include "Game/Session/ILevelStateSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Object.h"

namespace Brenvik::Session
{
namespace SelectionControllerCpp
{
SelectionController::KindReader s_KindReader = nullptr;

// A live object: an engine object not destroyed, or any other object.
bool IsAlive(const Ref<System::Object>& object)
{
    if (!object)
        return false;
    // A destroyed engine object no longer casts: test its type on the raw object.
    auto* engineObject = dynamic_cast<QuarnEngine::Object*>(object.Get());
    return !engineObject || QuarnEngine::Object::IsNativeObjectAlive(Ref<QuarnEngine::Object>(engineObject));
}
} // namespace SelectionControllerCpp
using namespace SelectionControllerCpp;

void SelectionController::SetKindReader(KindReader reader)
{
    s_KindReader = reader;
}

int32_t SelectionController::KindOf(const Ref<System::Object>& object)
{
    // A null object, or no reader set yet, gives kNoKind.
    return object && s_KindReader ? s_KindReader(*object.Get()) : SelectionRules::kNoKind;
}

Ref<System::Object> SelectionController::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<ILevelStateSource>(this, stateSource));
}

int32_t SelectionController::LevelState()
{
    // Reads as 0 while no state source has been found.
    return stateSource ? stateSource->get_State() : 0;
}

bool SelectionController::CanSelect(Ref<System::Object> object)
{
    const int32_t state = LevelState();
    // The editing state takes any object, the editor's building state only portals.
    return state == SelectionRules::kEditingState ||
           (state == SelectionRules::kEditorBuildingState && KindOf(object) == SelectionRules::kPortalKind);
}

void SelectionController::SetPicked(Ref<System::Object> part)
{
    if (picked.Get() == part.Get())
        return;
    // Stored before the others are cleared, so listeners called by the clearing already see the
    // new pick.
    picked = part;
    if (IsAlive(part))
    {
        SetSelected(nullptr);
        SetFocused(nullptr);
    }
    NotifyChanged();
}

void SelectionController::Store(Ref<System::Object>& field, Ref<System::Object> value)
{
    if (field.Get() == value.Get())
        return;
    const bool alive = IsAlive(value);
    // Only live values need permission; null or a destroyed object is stored in any state, so a
    // field can be cleared at any time.
    if (alive && !CanSelect(value))
        return;
    field = value;
    if (alive)
        SetPicked(nullptr);
    NotifyChanged();
}

void SelectionController::SetSelected(Ref<System::Object> object)
{
    Store(selected, object);
}

void SelectionController::SetFocused(Ref<System::Object> target)
{
    // No focus while building a level made with the editor.
    if (IsAlive(target) && LevelState() == SelectionRules::kEditorBuildingState)
        return;
    Store(focused, target);
}
} // namespace Brenvik::Session
