#include "Runtime/GfxDevice/ShaderPropertyLookup.h"

#include <atomic>

namespace ShaderPropertyLookupCpp
{
std::atomic<ShaderPropertySheetLookupFunc> s_SheetLookup{nullptr};
} // namespace ShaderPropertyLookupCpp

void SetShaderPropertySheetLookup(ShaderPropertySheetLookupFunc lookup)
{
    ShaderPropertyLookupCpp::s_SheetLookup.store(lookup, std::memory_order_release);
}

const ShaderPropertyLookup* GetShaderPropertySheetLookup(const ShaderPropertySheet& sheet)
{
    const ShaderPropertySheetLookupFunc lookup = ShaderPropertyLookupCpp::s_SheetLookup.load(std::memory_order_acquire);
    return lookup != nullptr ? lookup(sheet) : nullptr;
}
