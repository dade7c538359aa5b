/*
 * Initialises in a coroutine that finds the event system, converts the distance to pixels at the
 * screen's density and stores the result once.
 */
#include "Game/Screens/CanvasScaling/DragThresholdSetter.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <cmath>

namespace Brenvik
{
void DragThresholdSetter::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> DragThresholdSetter::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> DragThresholdSetter::InitializeSteps()
{
    Ref<QuarnEngine::UI::EventSystem> eventSystem;
    // The local eventSystem is filled during this wait and is not usable before it.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<QuarnEngine::UI::EventSystem>(this, eventSystem)));
    // Rounding up keeps any positive distance at one pixel or more: 0.03 cm at 20 dots per
    // centimetre is 0.6, stored as 1.
    const float pixels = std::ceil(dragDistanceCm * Ostrevan::ScreenUtility::DotsPerCentimeter());
    eventSystem->set_pixelDragThreshold(static_cast<int32_t>(pixels));
}
} // namespace Brenvik
