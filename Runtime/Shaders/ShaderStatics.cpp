#include "Runtime/Shaders/ShaderStatics.h"

#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/StereoConstantBuffers.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace ShaderStaticsCpp
{
constexpr int32_t kShaderUtilityOrder = -1;
InitCleanupNode s_UtilityNode;

// The device layer reaches a sheet's values through the lookup the sheet is.
const ShaderPropertyLookup* SheetLookup(const ShaderPropertySheet& sheet)
{
    return &sheet;
}

// The tags after the keyword tables; the keywords are freed after the tags on the way down, so
// the clean-up releases the tags first.
void InitializeShaderUtilities(void*)
{
    InitializeShaderKeywords();
    ShaderTags::Initialize();
    SetShaderPropertySheetLookup(&SheetLookup);
    SetShaderPropertySheetFlatReader(&ReadShaderPropertySheetFlatForDevice);
}

void CleanupShaderUtilities(void*)
{
    SetShaderPropertySheetFlatReader(nullptr);
    SetShaderPropertySheetLookup(nullptr);
    ShaderTags::Cleanup();
    CleanupShaderKeywords();
}
} // namespace ShaderStaticsCpp
using namespace ShaderStaticsCpp;

void RegisterShaderStatics()
{
    InitCleanupRegistry::Add(s_UtilityNode, &InitializeShaderUtilities, &CleanupShaderUtilities, kShaderUtilityOrder,
                             nullptr);
    RegisterFastPropertyNameStatics();
    RegisterStereoConstantBufferStatics();
}
