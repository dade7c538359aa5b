#pragma once
// ComputeShader (class ID 72): GPU compute kernels compiled for several graphics back ends, one
// stored variant per renderer kind and level (ComputeShaderData.h). On load the running device's
// variant is chosen, its kernels made into device programs and their bindings recorded; values,
// textures and buffers set on the shader fill those records, and what was not set explicitly comes
// from a property sheet (the caller's or the shared pass context's) at dispatch.
// Threads: main thread (the runtime state is changed without locks and the device is the
// main-thread one).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Shaders/ComputeShaderData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <vector>

class GfxDevice;
struct ComputeBufferID;
struct ComputeProgram;
struct ShaderPassContext;

// One back end's compiled kernels.
struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    dynamic_array<ComputeShaderKernel> kernels{kMemShader};
    ComputeShaderCBList constantBuffers;
    bool resourcesResolved = false;
};

// The runtime bindings of one kernel of the active variant.
struct ComputeShaderKernelState
{
    static constexpr int32_t kMaxConstantBuffers = 16;
    static constexpr int32_t kMaxTextures = 64;
    static constexpr int32_t kMaxSamplers = 32;
    static constexpr int32_t kMaxBuffers = 32;
    static constexpr int32_t kMaxTargets = 8;
    // Set in a random-write target's bind point while a texture (not a buffer) is bound.
    static constexpr uint32_t kTargetTextureBit = 0x80000000u;
    static constexpr uint32_t kUnsetDimension = 2;

    ComputeProgram* program = nullptr;
    int32_t cbBindPoints[kMaxConstantBuffers];

    uint32_t textureCount = 0;
    uint32_t textureBindPoints[kMaxTextures] = {};
    uint32_t textureSamplerBindPoints[kMaxTextures] = {};
    uint32_t textureIDs[kMaxTextures] = {};
    uint32_t textureDimensions[kMaxTextures] = {};

    uint32_t samplerCount = 0;
    uint32_t samplers[kMaxSamplers] = {};
    uint32_t samplerBindPoints[kMaxSamplers] = {};

    uint32_t bufferCount = 0;
    uint32_t bufferBindPoints[kMaxBuffers] = {};
    uint32_t bufferCounters[kMaxBuffers * 2] = {};
    uint32_t bufferIDs[kMaxBuffers] = {};

    uint32_t targetCount = 0;
    uint32_t targetBindPoints[kMaxTargets] = {};
    uint32_t targetCounters[kMaxTargets * 2] = {};
    uint32_t targetBufferIDs[kMaxTargets] = {};
    uint32_t targetTextureIDs[kMaxTargets] = {};
    uint32_t targetDimensions[kMaxTargets] = {};
    uint8_t targetMipLevels[kMaxTargets] = {};

    // The values the device keeps outside constant buffers (its resolve step fills them).
    ComputeShaderParamList uniforms;

    ComputeShaderKernelState();
};

class ComputeShader final : public NamedObject
{
    QUARN_DECLARE_OBJECT(ComputeShader, NamedObject)
    // NamedObject's fields, then "variants" (ComputeShaderVariant records, aligned).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // The renderer kind that stands for the running device in GetVariant.
    static constexpr int32_t kRunningRenderer = 24;
    static constexpr int32_t kRendererMetal = 16;
    static constexpr int32_t kRendererOpenGLCore = 17;

    // Kinds of the global fallback maps.
    enum class FallbackKind : int32_t
    {
        Float = 0,
        Vector = 1,
        Matrix = 2,
        Texture = 3,
        Buffer = 5,
    };
    struct FallbackParam
    {
        FallbackKind kind = FallbackKind::Float;
        int32_t arrayCount = 1;
        int32_t constantBuffer = 0;
    };

    ComputeShader(MemLabelId label, ObjectCreationMode mode);

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    dynamic_array<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    const dynamic_array<ComputeShaderVariant>& GetVariants() const { return m_Variants; }
    // The variant to use for the renderer kind and level (kRunningRenderer: the running device's,
    // with a fallback to a lower level of the same family); a new empty one when none matches.
    ComputeShaderVariant& GetVariant(int32_t renderer, int32_t level);
    // The variant the kernels were made from; null before the first AwakeFromLoad.
    const ComputeShaderVariant* GetActiveVariant() const;

    // The kernel of the active variant with the name, or -1 with the error "Kernel '%s' not found".
    int32_t FindKernel(int32_t nameID) const;
    int32_t GetKernelCount() const { return static_cast<int32_t>(m_Kernels.size()); }
    const ComputeShaderKernelState& GetKernelState(int32_t kernel) const { return m_Kernels[kernel]; }

    void CreateKernels();
    void ReleaseGpuResources();
    void DestroyKernels();

    // Explicit settings (fromGlobals false) remove the name from the global fallback maps.
    bool SetValueParam(int32_t nameID, size_t size, const void* data, bool fromGlobals);
    bool SetTextureParam(int32_t kernel, int32_t nameID, uint32_t textureID, int32_t dimension, int32_t mipLevel,
                         bool fromGlobals, bool checkRandomWrite);
    bool SetBufferParam(int32_t kernel, int32_t nameID, ComputeBufferID* buffer, bool fromGlobals);
    // Fills what was not set from the context's sheet (null: the shared pass context), checks the
    // kernel's bindings, uploads the constants and binds the resources on the device (null: the
    // main-thread device, which made the kernels' programs; another must stand for it, as the
    // threaded client does).
    bool PrepareDispatch(int32_t kernel, const ShaderPassContext* context, GfxDevice* device = nullptr);
    bool ValidateKernelBindings(int32_t kernel) const;
    // Clears the dirty bits of the constant buffers the kernel binds.
    void FinishDispatch(int32_t kernel);

    const std::map<int32_t, FallbackParam>& GetFallbackParams() const { return m_FallbackParams; }
    const std::map<int32_t, FallbackKind>& GetFallbackResources(int32_t kernel) const { return m_FallbackResources[kernel]; }
    const dynamic_array<uint8_t>& GetConstantData() const { return m_ConstantData; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }

protected:
    ~ComputeShader() override;

private:
    struct ConstantBufferSlot
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        uint64_t handle = 0;
    };

    GfxDevice& Device() const;
    int32_t ConstantBufferCount() const;
    void FillFromGlobals(int32_t kernel, const ShaderPassContext& context, const bool* replaced);

    dynamic_array<ComputeShaderVariant> m_Variants{kMemShader};
    int32_t m_ActiveVariant = -1;
    std::vector<ComputeShaderKernelState> m_Kernels;
    dynamic_array<uint8_t> m_ConstantData{kMemShader};
    uint32_t m_DirtyMask = 0;
    ConstantBufferSlot m_ConstantBuffers[ComputeShaderKernelState::kMaxConstantBuffers];
    std::map<int32_t, FallbackParam> m_FallbackParams;
    std::vector<std::map<int32_t, FallbackKind>> m_FallbackResources;
};

// The dispatches of a kernel: false (nothing dispatched) when the kernel cannot be prepared or a
// group count is out of range (checked after the kernel's resources were bound).
bool DispatchComputeShader(ComputeShader& shader, int32_t kernel, int32_t groupsX, int32_t groupsY, int32_t groupsZ,
                           const ShaderPassContext* context = nullptr);
// The same on the given device (see PrepareDispatch).
bool DispatchComputeShader(GfxDevice& device, ComputeShader& shader, int32_t kernel, int32_t groupsX, int32_t groupsY,
                           int32_t groupsZ, const ShaderPassContext* context = nullptr);
bool DispatchComputeShaderIndirect(ComputeShader& shader, int32_t kernel, ComputeBufferID* arguments, uint32_t offset,
                                   const ShaderPassContext* context = nullptr);
