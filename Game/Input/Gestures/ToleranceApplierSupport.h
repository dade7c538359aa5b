#pragma once
// What the three gesture tolerance appliers share: their initialisation with the level's settings and the
// press recognizer's tolerances written in pixels. Main thread.
#include "Game/Input/Gestures/GestureToleranceSettings.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik::ToleranceApplierSupport
{
using ScriptRuntime::Ref;

// The level's settings, for the applier's routine only.
Ref<System::Object> BaseAndSettings(Ostrevan::ExtendedBehaviour* applier, Ref<GestureToleranceSettings>& settings);

enum class PressKind
{
    Joint,
    Object,
};

void WritePress(QuarnEngine::Component* applier, const Ref<GestureToleranceSettings>& settings, PressKind kind);
} // namespace Brenvik::ToleranceApplierSupport
