#pragma once
// A material under a key: one entry of a material-by-key view. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) KeyedMaterial final : public System::Object
{
    SCRIPT_CLASS(KeyedMaterial, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> entryKey);

    Ref<System::String> key;
    Ref<QuarnEngine::Material> material;
};
} // namespace Brenvik
