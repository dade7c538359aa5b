#pragma once
// QuarnEngine.Renderer: the script face of an engine renderer: its enabled switch and its own
// material (a copy made for this renderer on first access, then the same one) and the material of its
// first slot (shared with others). Nothing is drawn.
// A destroyed renderer raises NullReferenceException. Main thread.
#include "ScriptAPI/Component.h"

namespace QuarnEngine
{
class Material;

class Renderer : public Component
{
    SCRIPT_CLASS(Renderer, Component)

public:
    bool get_enabled();
    void set_enabled(bool value);
    // The renderer's own copy of its first material.
    ScriptRuntime::Ref<Material> get_material();
    // The first slot's material (null when empty); setting it stores the reference (the native SetMaterial),
    // null empties the slot.
    ScriptRuntime::Ref<Material> get_sharedMaterial();
    void set_sharedMaterial(ScriptRuntime::Ref<Material> material);
};
} // namespace QuarnEngine
