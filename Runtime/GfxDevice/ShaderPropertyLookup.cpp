/*
 * Holds two process-wide function pointers through which the device layer reaches shader property
 * sheets. Each setter publishes with release order and each user loads with acquire order. While
 * null is stored, the lookup gives null and the flat read gives false.
 */
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"

#include <atomic>

namespace ShaderPropertyLookupCpp
{
std::atomic<ShaderPropertySheetLookupFunc> s_SheetLookup{nullptr};
std::atomic<ShaderPropertySheetFlatReader> s_FlatReader{nullptr};
} // namespace ShaderPropertyLookupCpp

void SetShaderPropertySheetLookup(ShaderPropertySheetLookupFunc lookup)
{
    ShaderPropertyLookupCpp::s_SheetLookup.store(lookup, std::memory_order_release);
}

const ShaderPropertyLookup* GetShaderPropertySheetLookup(const ShaderPropertySheet& sheet)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if a
    // setter runs in between.
    const ShaderPropertySheetLookupFunc lookup = ShaderPropertyLookupCpp::s_SheetLookup.load(std::memory_order_acquire);
    return lookup != nullptr ? lookup(sheet) : nullptr;
}

void SetShaderPropertySheetFlatReader(ShaderPropertySheetFlatReader reader)
{
    ShaderPropertyLookupCpp::s_FlatReader.store(reader, std::memory_order_release);
}

bool ReadShaderPropertySheetFlat(const void* data, size_t size, ShaderPropertySheetUse use, void* context)
{
    const ShaderPropertySheetFlatReader reader = ShaderPropertyLookupCpp::s_FlatReader.load(std::memory_order_acquire);
    return reader != nullptr && reader(data, size, use, context);
}
