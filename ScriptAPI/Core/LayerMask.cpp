/*
 * Asks the engine for the layer number behind a name and folds several such numbers into one
 * 32-bit mask.
 */
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/MathValueTypes.h"

namespace QuarnEngine
{
namespace LayerMaskCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_LayerMask__NameToLayer>
    s_NameToLayer("QuarnEngine.LayerMask::NameToLayer");
} // namespace LayerMaskCpp

int32_t LayerMask::NameToLayer(ScriptRuntime::Ref<System::String> layerName)
{
    return LayerMaskCpp::s_NameToLayer(layerName.Get());
}

int32_t LayerMask::GetMask(ScriptRuntime::Ref<System::Array<System::String>> layerNames)
{
    if (layerNames.IsNull())
        ScriptRuntime::ThrowArgumentNull("layerNames");
    // An empty array leaves this at 0.
    int32_t mask = 0;
    for (int32_t i = 0; i < layerNames->Length(); ++i)
    {
        int32_t layer = NameToLayer((*layerNames)[i]);
        // Names that resolve to -1 are skipped. Layers 0 and 5 give 1 | 32 = 33; shifting an
        // unsigned 1 keeps layer 31 well defined.
        if (layer != -1)
            mask |= static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) % 32u));
    }
    return mask;
}
} // namespace QuarnEngine
