/*
 * Ties a connectable object to the highlight registry for as long as it lives and gives its
 * markers access to it. Registration waits for the lookups, so listeners that ask for the owner
 * find that search finished.
 */
#include "Game/Highlights/HighlightElement.h"

#include "Game/Highlights/HighlightElementHolder.h"
#include "Game/Highlights/HighlightRegistry.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
Ref<System::Object> HighlightElement::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> HighlightElement::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<HighlightRegistry>(this, registry),
                                       ResolveComponent<LevelEditorObject>(this, owner));
    if (registry)
        registry->Register(Ref<IHighlightElement>(this));
}

void HighlightElement::OnDestroy()
{
    if (registry)
        registry->Unregister(Ref<IHighlightElement>(this));
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void HighlightElement::set_State(int32_t value)
{
    // Writing the same value again notifies no one.
    if (value == state)
        return;
    // Stored before the notification, so that a listener reading the state gets the new value.
    state = value;
    NotifyChanged();
}

Ref<QuarnEngine::Transform> HighlightElement::get_Transform()
{
    return get_transform();
}

void HighlightElement::BindMarker(Ref<QuarnEngine::GameObject> marker)
{
    // A marker without a holder is left unbound.
    if (Ref<HighlightElementHolder> holder = marker->GetComponent<HighlightElementHolder>())
        holder->Hold(Ref<IHighlightElement>(this));
}
} // namespace Brenvik
