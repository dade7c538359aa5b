#pragma once
// Choosing where drawing goes: building a render-target setup from colour and depth surfaces (the
// surfaces' pending load and store actions consumed, memoryless surfaces corrected), applying it
// (render textures that stop being targets resolved, the viewport and the projection inversion
// following the new target), clearing the current target through the device or with the clear
// shader's quad, and the textured screen quad image filters draw through the dynamic vertex buffer.
// RenderTexture::SetActive and RenderTexture::GetActive (RenderTexture.h) live here too.
//
// Threads: main thread only; device calls go to the main thread's device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class GpuProgram;
class GpuProgramParams;
class ShaderPropertyLookup;
class RenderTexture;

// One surface of a render texture (or of the back buffer) as scripts hold it (RenderBuffer): the
// render texture's instance ID (0 for the back buffer) and the surface.
struct ScriptingRenderBuffer
{
    int32_t renderTextureInstanceID = 0;
    RenderSurfaceBase* surface = nullptr;
};
// Scripts read it by address: the binding record's layout (the script struct checks its own).
static_assert(sizeof(ScriptingRenderBuffer) == sizeof(ScriptBindingRecords::RenderBuffer) &&
              offsetof(ScriptingRenderBuffer, surface) == offsetof(ScriptBindingRecords::RenderBuffer, surface));

// What callers of SetActive and SetActiveRenderTargets ask.
enum RenderTargetCallerFlags : uint32_t
{
    kRTCallerKeepViewport = 0x1,       // the current viewport stays
    kRTCallerResolveStillBound = 0x2,  // resolve multisampled targets that stay bound
    kRTCallerColorDontLoad = 0x4,      // colour contents need not be loaded
    kRTCallerDepthDontLoad = 0x8,      // depth contents need not be loaded
    kRTCallerPassToDevice = 0x10,
    kRTCallerSkipResolve = 0x20,       // no resolve of targets that stop being targets
};

// The bits of RenderTargetSetup::flags the caller's flags become. Bit 5 is the value the render-pass
// emulation sets (kRenderTargetFromRenderPass): passes resolve at their own end.
enum RenderTargetSetupBits : uint32_t
{
    kSetupColorDontLoad = 0x1,
    kSetupDepthDontLoad = 0x2,
    kSetupResolveStillBound = 0x8,
    kSetupPassToDevice = 0x10,
    kSetupSkipResolve = kRenderTargetFromRenderPass,
};

// The caller's flags as the device receives them (bit 0 is not stored).
uint32_t MapRenderTargetFlags(uint32_t callerFlags);

// One setup from the surfaces (null colour or depth: the back buffer's), with the flags mapped, the
// mip level clamped to the first colour surface's full chain and the memoryless rules applied.
RenderTargetSetup MakeRenderTargetSetup(uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                        RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t cubeFace,
                                        int32_t depthSlice, uint32_t callerFlags);
// Corrects load action 0 to 2 and store action 0 to 3 on memoryless surfaces, each with a warning.
void ApplyMemorylessRules(RenderTargetSetup& setup);
// Resolves the targets that stop being targets, binds the setup, sets the viewport for it and the
// projection inversion for rt. Always true.
bool ApplyRenderTargetSetup(const RenderTargetSetup& setup, RenderTexture* rt, uint32_t callerFlags);
// Explicit surfaces (several colour targets, a G-buffer); rt decides the projection inversion and
// receives the orientation flag.
bool SetActiveRenderTargets(uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                            RenderSurfaceBase* depthSurface, RenderTexture* rt, int32_t mipLevel, int32_t cubeFace,
                            int32_t depthSlice, uint32_t callerFlags);
// The surfaces' pending actions and the values as given (no flag mapping, no mip clamp), memoryless
// rules applied, straight to the device: the platform layer's form for the back buffer.
void SetRenderTargetsWithActions(GfxDevice& device, uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                 RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t cubeFace,
                                 int32_t depthSlice, uint32_t setupFlags);

// The clear shader the quad clear draws with ("Internal-Clear.shader", eight passes, one per
// combination of clear flags). The shader system installs it; without one the quad clear does nothing.
class ClearQuadShader
{
public:
    virtual ~ClearQuadShader() = default;
    virtual int32_t GetPassCount() const = 0;
    // Applies the pass with the sheet's flag byte set (the clear colour comes from the quad).
    virtual void ApplyPass(GfxDevice& device, int32_t pass) = 0;
};
void SetClearQuadShader(ClearQuadShader* shader);
ClearQuadShader* GetClearQuadShader();

// Clears the current target (clear flags: kGfxClearColor, kGfxClearDepth, kGfxClearStencil): with the
// device's Clear where it can, else with the clear shader's quad over the viewport.
void BlitToCurrentTarget(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth);

// The unit quad with the rectangle's texture coordinates in the dynamic vertex buffer, 20-byte
// vertices (position z 0.1, then u v); false when no chunk was available.
bool FillScreenQuad(GfxDevice& device, bool flipV, float x, float y, float width, float height);
// Draws that chunk with the position-and-texture-coordinate declaration; channelMask (bits of
// ShaderChannel) drops the texture coordinate when the shader does not read it.
void DrawScreenQuad(GfxDevice& device, uint32_t channelMask);

// One shader stage's program and what it reads; both null for a stage without a program.
struct StageProgram
{
    GpuProgram* program = nullptr;
    const GpuProgramParams* params = nullptr;
};

// For each stage with a program, its parameter values (looked up in sheet, then globalSheet)
// appended to buffer, and per stage the program, its parameters and the start of its values in
// buffer; null entries for a stage without one. The starts stay valid until buffer grows again.
void PackStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram* programs[kShaderStageCount],
                         const GpuProgramParams* params[kShaderStageCount], const uint8_t* values[kShaderStageCount],
                         const StageProgram stages[kShaderStageCount], const ShaderPropertyLookup* sheet,
                         const ShaderPropertyLookup* globalSheet);
