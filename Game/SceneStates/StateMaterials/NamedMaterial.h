#pragma once
// A state material swapper's record: a material by name, for animation events. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) NamedMaterial final : public System::Object
{
    SCRIPT_CLASS(NamedMaterial, System::Object)

public:
    Ref<System::String> name;
    Ref<QuarnEngine::Material> material;
};
} // namespace Brenvik
