#pragma once
// QuarnEngine.ParticleSystem: the script face of the engine's particle emitter component, and its
// emission module, a value that reaches its system's emission settings (switching emission on and
// off). A destroyed system, or a module taken from none, raises NullReferenceException. Main thread.
#include "ScriptAPI/Component.h"

namespace QuarnEngine
{
class ParticleSystem : public Component
{
    SCRIPT_CLASS(ParticleSystem, Component)

public:
    struct EmissionModule
    {
        SCRIPT_STRUCT(EmissionModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;

        bool get_enabled();
        void set_enabled(bool value);
    };

    EmissionModule get_emission();
};
} // namespace QuarnEngine
