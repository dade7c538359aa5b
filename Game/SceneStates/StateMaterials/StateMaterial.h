#pragma once
// A state material swapper's record: the material of one scene state. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) StateMaterial final : public System::Object
{
    SCRIPT_CLASS(StateMaterial, System::Object)

public:
    int32_t state = 0;
    Ref<QuarnEngine::Material> material;
};
} // namespace Brenvik
