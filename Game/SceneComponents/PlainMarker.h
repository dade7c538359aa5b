#pragma once
// A marker that other code finds by type. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class PlainMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlainMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
