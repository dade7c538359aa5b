#pragma once
// The building screen's guide line from the point being built (the drag's end, or the joint being
// moved) to its object, redrawn on every change of the builder, the selection or the mode. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "ScriptAPI/Core/LineRenderer.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LinkBuilder;
class SelectionController;
class SelectionMode;

// Draws from the drag's end point while a link is dragged, else from the moved joint while selection mode
// is on, to this object; hidden otherwise (its points then stay as they were).
class GuideLine final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(GuideLine, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<SelectionController> selection;
    Ref<SelectionMode> mode;
    Ref<QuarnEngine::LineRenderer> line;

private:
    Ref<Ostrevan::ChangeCallback> m_OnChange;
};
} // namespace Brenvik
