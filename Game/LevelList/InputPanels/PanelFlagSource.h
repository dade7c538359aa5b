#pragma once
// The flag a controller prompt panel below it follows, for the panels shown only for some input devices.
// Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
// The flag a controller prompt panel below it follows (the part of the interface it belongs to is on).
class PanelFlagSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PanelFlagSource, QuarnEngine::MonoBehaviour)

public:
    bool flag = false;
};
} // namespace Brenvik
