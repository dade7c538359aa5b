/*
 * Holds the stateless steps that the kind placement controls have in common. Callers own the
 * references and the listening flag and pass them in, and a missing reference turns a step into a
 * no-op.
 */
#include "Game/EditorControls/Placement/KindPlacement.h"

#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
void KindPlacement::BeginPlacingKind(const Ref<KindSource>& kindSource, const Ref<EditorObjectRegistry>& registry,
                                     const Ref<ObjectPlacementTool>& placementTool)
{
    Ref<EditorObjectKind> kind = kindSource ? kindSource->get_Value() : Ref<EditorObjectKind>();
    // The null checks stand before CanPlace, which needs the kind's id. A refused kind leaves the
    // placement tool untouched.
    if (!kind || !registry || !placementTool || !registry->CanPlace(kind->id))
        return;
    const QuarnEngine::Vector3 pointer = QuarnEngine::Input::get_mousePosition();
    placementTool->BeginPlacement(kind, false, 0, pointer.x, pointer.y);
}

void KindPlacement::ShowKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource)
{
    if (holder && kindSource)
        holder->SetKind(kindSource->get_Value());
}

void KindPlacement::ClearKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource)
{
    // If another control has already put its own kind in the holder, a late pointer exit from this
    // one must not wipe it.
    if (holder && kindSource && holder->get_Value() == kindSource->get_Value())
        holder->SetKind(nullptr);
}

void KindPlacement::SetListening(const Ref<ObjectPlacementTool>& tool, const Ref<System::Action<>>& handler,
                                 bool& listening, bool on)
{
    // Without a tool the flag stays as it was, so a later call with a tool can still subscribe.
    if (!tool || listening == on)
        return;
    if (on)
        tool->add_placementChanged(handler);
    else
        tool->remove_placementChanged(handler);
    listening = on;
}

bool KindPlacement::IsToolKnown(const Ref<ToolSource>& toolSource)
{
    // Callers test this before reading the source's value.
    return toolSource && Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(toolSource.Get()));
}

Ostrevan::ExtendedBehaviour::ResolveOptions KindPlacement::Untracked()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions options;
    options.record = false;
    return options;
}
} // namespace Brenvik
