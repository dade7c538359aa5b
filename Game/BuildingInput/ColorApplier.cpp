/*
 * Looks up the graphic and the colour source once the base routine has finished, then copies a
 * colour into the graphic on request.
 */
#include "Game/BuildingInput/ColorApplier.h"

#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
Ref<System::Object> ColorApplier::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ColorApplier::InitializeSteps()
{
    // Waits for the base initialisation; until it ends, target and source are not looked up.
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    target = GetComponent<QuarnEngine::UI::Graphic>();
    source = GetComponentInParent<ColorSource>();
}

void ColorApplier::ApplySourceColor()
{
    if (source && target)
        target->set_color(source->color);
}

void ColorApplier::ApplyOwnColor()
{
    if (!target)
        ScriptRuntime::ThrowNullReference("ColorApplier has no target graphic");
    target->set_color(color);
}
} // namespace Brenvik
