#pragma once
// A pass of a runtime shader and its render state: blending per render target, depth,
// rasterisation and stencil, each value a constant or a shader property resolved at draw time
// against a material's sheet and the global sheet, clamped into the device's state descriptions.
// Device state objects are cached per hash of the property values a material supplies. A normal
// pass holds a stage program per stage slot and chooses their variants for each draw.
//
// Threads: built and resolved on the main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class GfxDevice;
class GraphicsCaps;
class PassProgram;
class Shader;
class SubProgram;
class ShaderPropertyLookup;
class ShaderPropertySheet;
struct ParameterSources;
struct ShaderPassContext;

// A constant, or the name id of the property whose first float gives the value.
struct FloatVal
{
    int32_t nameID = -1; // -1: a constant
    float value = 0.0f;  // the constant; 0 when a property is named

    static FloatVal Constant(float v) { return FloatVal{-1, v}; }
    static FloatVal Property(int32_t id) { return FloatVal{id, 0.0f}; }
    bool IsConstant() const { return nameID == -1; }
    bool IsOrdinaryProperty() const { return nameID >= 0 && static_cast<uint32_t>(nameID) < 0x40000000u; }
    friend bool operator==(const FloatVal&, const FloatVal&) = default;
};

struct ShaderStencilOpVals
{
    FloatVal comp = FloatVal::Constant(8.0f); // always
    FloatVal pass, fail, zFail;               // keep
    bool IsDefault() const;
};

// The four device descriptions one resolution gives.
struct ShaderPassStateDescs
{
    BlendStateDesc blend;
    DepthStateDesc depth;
    RasterStateDesc raster;
    StencilStateDesc stencil;
};

class ShaderPassState
{
public:
    enum BlendValue
    {
        kSrcBlend,
        kDestBlend,
        kSrcBlendAlpha,
        kDestBlendAlpha,
        kBlendOp,
        kBlendOpAlpha,
        kColMask,
        kBlendValueCount
    };
    struct CacheEntry
    {
        uint32_t hash = 0;
        const DeviceBlendState* blend = nullptr;
        const DeviceDepthState* depth = nullptr;
        const DeviceRasterState* raster = nullptr;
        const DeviceStencilState* stencil = nullptr;
    };

    ShaderPassState();

    // Maps stored values to constants and property references; a shadow caster whose offset factor
    // and units are both the constant 1 draws without depth offset. Ordinary properties the stencil
    // reference names are appended to `referencedProperties`.
    void Build(const SerializedShaderState& state, dynamic_array<int32_t>& referencedProperties);

    // Every value resolved against the two sheets (either may be null) and clamped.
    ShaderPassStateDescs ResolveDescs(const ShaderPropertyLookup* first, const ShaderPropertyLookup* second) const;
    // The descriptions made into device objects.
    CacheEntry ResolveDeviceStates(GfxDevice& device, const ShaderPropertyLookup* first,
                                   const ShaderPropertyLookup* second) const;
    // False when the hash is cached; otherwise adds its entry and gives true.
    bool PrepareStates(GfxDevice& device, uint32_t hash, const ShaderPropertyLookup* first,
                       const ShaderPropertyLookup* second);
    // The entry of the hash, or the first entry (null when none was prepared).
    const CacheEntry* FindStates(uint32_t hash) const;

    // Notes the ordinary properties the values name, and whether the shader's default sheet lacks
    // any of them as a float; appends those missing from `shaderWide`.
    void CollectPropertyIds(const ShaderPropertySheet& defaults, dynamic_array<int32_t>& shaderWide);

    float ResolveStencilRef(const ShaderPropertyLookup* first, const ShaderPropertyLookup* second) const;

    const dynamic_array<int32_t>& GetPropertyIds() const { return m_PropertyIds; }
    const FloatVal& GetStencilRef() const { return m_StencilRef; }
    bool UsesUndeclaredProperties() const { return m_UsesUndeclaredProperties; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    const FloatVal& GetBlend(int32_t target, BlendValue value) const { return m_Blend[target][value]; }
    const FloatVal& GetOffsetFactor() const { return m_OffsetFactor; }
    const FloatVal& GetOffsetUnits() const { return m_OffsetUnits; }
    size_t GetCacheSize() const { return m_StateCache.size(); }

private:
    int32_t RenderTargetsInUse() const { return m_SeparateMRTBlend ? kMaxSupportedRenderTargets : 1; }

    dynamic_array<CacheEntry> m_StateCache{kMemShader};
    FloatVal m_StencilRef;
    dynamic_array<int32_t> m_PropertyIds{kMemShader};
    bool m_UsesUndeclaredProperties = false;
    FloatVal m_Blend[kMaxSupportedRenderTargets][kBlendValueCount];
    FloatVal m_AlphaToMask;
    bool m_SeparateMRTBlend = false;
    FloatVal m_ZWrite, m_ZTest;
    FloatVal m_Culling, m_OffsetUnits, m_OffsetFactor;
    FloatVal m_ZClip = FloatVal::Constant(1.0f);
    FloatVal m_StencilReadMask = FloatVal::Constant(255.0f);
    FloatVal m_StencilWriteMask = FloatVal::Constant(255.0f);
    ShaderStencilOpVals m_StencilOp, m_StencilOpFront, m_StencilOpBack;
    int32_t m_GpuProgramID = -1;
};

// The 32-bit xxHash (seed 0x8f37154b) of the first 4 bytes of each property's value, found in the
// material's sheet, then the global one (zero when neither has it); 0 for an empty list.
uint32_t ComputeStatePropertyHash(const dynamic_array<int32_t>& propertyIds, const ShaderPropertyLookup* material,
                                  const ShaderPropertyLookup* global);

// Outcomes of a pass's variant selection.
enum class PassVariantSelection : int32_t
{
    Draw = 0,             // with the variants found
    DrawDefaultShader = 1, // with the default shader's first pass
    DrawNothing = 2,
};

// Kinds of a runtime pass (a serialized use pass becomes the passes it names).
enum class ShaderPassKind : int32_t
{
    Normal = 0,
    Grab = 2,
};

// How a draw applies the pass beyond its values.
struct ShaderPassApplyOptions
{
    // The state-property hash whose cached device states are used (the first entry when none
    // matches; states are resolved now when none is cached or the pass reads undeclared values).
    uint32_t stateHash = 0;
    // False: the stencil state object is left as it is and only the reference reaches the device.
    bool applyStencilState = true;
    // Receives the six chosen variants when not null (cleared when nothing is drawn).
    SubProgram** programsOut = nullptr;
    // A grab pass drawn outside a camera run's recorded grabs copies the current target at once and
    // binds the copy into this context's sheet; null: it only counts.
    ShaderPassContext* grabContext = nullptr;
    // The sheets `properties` and `global` find values in, when the caller knows them (a material's
    // draw): the values are then written by the chosen variants' plans for the sheets' layouts.
    const ParameterSources* sources = nullptr;
};

// Shared by the subshaders that list it (UsePass and fallback copies); the last Release destroys it.
class ShaderPass
{
public:
    static ShaderPass* Create(ShaderPassKind kind);
    ShaderPass(const ShaderPass&) = delete;
    ShaderPass& operator=(const ShaderPass&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();

    // A usable program's failed sets join the pass's; an unusable one breaks the pass.
    void SetProgram(int32_t slot, PassProgram* program);
    // Variants whose keywords failed in any stage are dropped from every stage.
    void ReconcileFailedVariants();
    // A grab pass always is; a normal pass needs usable vertex and fragment programs (a missing one
    // is printed as a warning naming the shader and the pass) and blending the device can do.
    bool IsSupported(const char* shaderName, const GraphicsCaps& caps) const;
    // The program key of a material: the 32-bit xxHash of the pass, the keyword set and the values
    // that each stage's chosen variant reads from `properties`.
    uint32_t ComputeStateKey(GfxDevice& device, const ShaderKeywordSet& keywords,
                             const ShaderPropertySheet* properties) const;
    // The variant of every stage for the draw's keywords (`out` gets six, null for no program); a
    // selection that gives up queues `shader` for a recheck.
    PassVariantSelection SelectVariants(GfxDevice& device, Shader* shader, const ShaderKeywordSet& keywords,
                                        SubProgram* out[6]);

    // Counts a pass change, selects the variants and sets the device's program and render state for
    // a draw, with the property values of `properties`, then of `global` (either may be null).
    // DrawDefaultShader sets the first pass of the default shader's active subshader instead, with the
    // first variant of each stage; DrawNothing sets nothing. A grab pass draws nothing (it grabs into
    // the options' context).
    PassVariantSelection ApplyForDraw(GfxDevice& device, Shader* shader, const ShaderKeywordSet& keywords,
                                      const ShaderPropertySheet* properties,
                                      const ShaderPropertyLookup* global = nullptr,
                                      const ShaderPassApplyOptions& options = ShaderPassApplyOptions());

    PassProgram* GetProgram(int32_t slot) const { return m_Programs[slot]; }
    bool IsBroken() const { return m_Broken; }
    int32_t GetRefCount() const { return m_RefCount; }
    // The value id of a tag of the pass, 0 when absent.
    int32_t FindTag(int32_t name) const;

    ShaderPassState m_State;
    int32_t m_LightModeIndex = 0;
    int32_t m_GpuProgramId = -1;
    core::string m_Name;
    ShaderPassKind m_Kind = ShaderPassKind::Normal;
    uint32_t m_PassFlags = 0;
    std::map<int32_t, int32_t> m_Tags;
    int32_t m_GrabTextureName = -1;
    dynamic_array<int32_t> m_ReferencedProperties{kMemShader};
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;

private:
    explicit ShaderPass(ShaderPassKind kind) : m_Kind(kind) {}
    ~ShaderPass();
    bool AnyProgramHolds(const dynamic_array<ShaderKeywordSet>& sets) const;

    // The last selection that found every stage's variant at once, kept for the next draw with the
    // same keywords (most draws of a pass ask for one set) while no program's choices changed.
    struct KeptSelection
    {
        ShaderKeywordSet keywords;
        SubProgram* variants[6] = {};
        uint64_t generation = 0; // PassProgram::GetChoiceGeneration when kept; 0: none kept
    };

    int32_t m_RefCount = 1;
    KeptSelection m_KeptSelection;
    PassProgram* m_Programs[6] = {};
    dynamic_array<ShaderKeywordSet> m_FailedVariants{kMemShader};
    mutable ReadWriteLock m_FailedLock;
    bool m_Broken = false;
};
