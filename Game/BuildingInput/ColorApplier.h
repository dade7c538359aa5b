#pragma once
// The colour applier of a UI graphic: its own colour, or the one of the colour source in its parents.
// Main thread.
#include "Game/BuildingInput/ColorSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/UI/Graphic.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ColorApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ColorApplier, Ostrevan::ExtendedBehaviour)

public:
    // The base routine, then the graphic on this object and the source in the parents.
    Ref<System::Object> OnInitialize() override;
    // The source's colour into the graphic, when both are there.
    void ApplySourceColor();
    // The own colour into the graphic (which must be there).
    void ApplyOwnColor();

    QuarnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Ref<QuarnEngine::UI::Graphic> target;
    Ref<ColorSource> source;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
