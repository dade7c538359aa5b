#pragma once
// A colour that ColorApplier components below it copy. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Color.h"

namespace Brenvik
{

// The colour a ColorApplier copies from its parents.
class ColorSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ColorSource, Ostrevan::ExtendedBehaviour)

public:
    QuarnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};
} // namespace Brenvik
