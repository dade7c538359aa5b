#pragma once
// A focus element of the screen kit: it counts the focus calls it gets. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class ScreenKitFocusElement final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScreenKitFocusElement, QuarnEngine::MonoBehaviour)

public:
    void Focus() { ++focusCount; }

    int32_t focusCount = 0;
};
} // namespace Brenvik
