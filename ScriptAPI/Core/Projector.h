#pragma once
// QuarnEngine.Projector: the script wrapper of the component that throws its material onto the
// renderers in its volume; scripts read the material. Main thread.
#include "ScriptAPI/Core/Behaviour.h"

namespace QuarnEngine
{
class Material;

class Projector : public Behaviour
{
    SCRIPT_CLASS(Projector, Behaviour)

public:
    ScriptRuntime::Ref<Material> get_material();
};
} // namespace QuarnEngine
