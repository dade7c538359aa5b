#pragma once
// A behaviour without data or behaviour of its own, which other code finds by type.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EmptyMarkerComponent final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptyMarkerComponent, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
