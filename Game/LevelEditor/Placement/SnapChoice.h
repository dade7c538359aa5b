#pragma once
// An object's last surface snap: its collider and edge.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class FarseerCollider;

class SnapChoice final : public System::Object
{
    SCRIPT_CLASS(SnapChoice, System::Object)

public:
    Ref<FarseerCollider> collider;
    int32_t edgeIndex = 0;
};
} // namespace Brenvik
