#pragma once
// Replacing one material slot of a renderer. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Ostrevan
{
class RendererUtility : public System::Object
{
    SCRIPT_CLASS(RendererUtility, System::Object)

public:
    // The renderer's own materials with the slot at index replaced, the others kept. An index outside the
    // slots raises IndexOutOfRangeException and changes nothing; a null renderer raises NullReferenceException.
    static void SetMaterial(ScriptRuntime::Ref<QuarnEngine::Renderer> renderer, int32_t index,
                            ScriptRuntime::Ref<QuarnEngine::Material> material)
    {
        if (!renderer)
            ScriptRuntime::ThrowNullReference();
        ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> materials = renderer->get_materials();
        (*materials)[index] = material;
        renderer->set_sharedMaterials(materials); // the materials setter: the slots take the array as given
    }
};
} // namespace Ostrevan
