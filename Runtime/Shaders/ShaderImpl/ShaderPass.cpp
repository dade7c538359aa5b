/*
 * Turns a pass's stored render state into device state objects and picks the program variants that
 * draw with it. ShaderPassState::Build maps stored values to FloatVals, so it has to run before
 * CollectPropertyIds, which lists the properties they name, and before anything resolves them.
 * PrepareStates files the resolved device objects under a hash, and ApplyForDraw looks them up
 * again by the hash in its options. For the programs, SelectVariants asks each stage for a
 * variant; keyword sets that fail in one stage gather in the pass's m_FailedVariants and are then
 * removed from the other stages too, which can leave the pass broken.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace
{
// Shared by ComputeStatePropertyHash and ComputeStateKey. Hashes can be compared only when they
// were made with the same seed.
constexpr uint32_t kStatePropertyHashSeed = 0x8f37154bu;
// Under this many bytes the hashed values are gathered on the stack.
constexpr size_t kStackGatherBytes = 2000;

// A value becomes a property reference only when it has a name and that name gives a valid id;
// otherwise the stored number is used. The stored number is dropped for a property, so a property
// that no sheet holds later resolves to 0, not to stored.val.
FloatVal ToFloatVal(const SerializedShaderFloatValue& stored)
{
    if (stored.name.empty())
        return FloatVal::Constant(stored.val);
    const FastPropertyName id(stored.name.c_str());
    return id.IsValid() ? FloatVal::Property(id.index) : FloatVal::Constant(stored.val);
}

void ToStencilOp(const SerializedStencilOp& stored, ShaderStencilOpVals& out)
{
    out.comp = ToFloatVal(stored.comp);
    out.pass = ToFloatVal(stored.pass);
    out.fail = ToFloatVal(stored.fail);
    out.zFail = ToFloatVal(stored.zFail);
}

// The first float of the property in the first sheet, then the second; 0 when neither has it.
float FindFloat(int32_t nameID, const ShaderPropertyLookup* first, const ShaderPropertyLookup* second)
{
    // -1 marks a constant in FloatVal, so there is no property to look for.
    if (nameID == -1)
        return 0.0f;
    ShaderPropertyFound found;
    for (const ShaderPropertyLookup* sheet : {first, second})
    {
        // A null sheet is skipped, and an entry found without data counts as not found, so the
        // search goes on to the second sheet.
        if (sheet != nullptr && sheet->FindValues(ShaderValueKind::Float, nameID, found) && found.data != nullptr)
        {
            float value = 0.0f;
            // Copies the first four bytes, which asks nothing of the alignment or the declared
            // type of the sheet's storage.
            std::memcpy(&value, found.data, sizeof(value));
            return value;
        }
    }
    return 0.0f;
}

float Resolve(const FloatVal& v, const ShaderPropertyLookup* first, const ShaderPropertyLookup* second)
{
    return v.IsConstant() ? v.value : FindFloat(v.nameID, first, second);
}

// Truncated to int, then clamped; NaN and out-of-range floats give the low end.
int32_t ClampedInt(float value, int32_t low, int32_t high)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here.
    // Both range tests come before the cast because converting a float that int32_t cannot hold is
    // undefined.
    if (!(value > static_cast<float>(low)))
        return low;
    // Large values give the top of the range: with 0 to 10, 12.7 gives 10, while 3.9 passes both
    // tests and is cut to 3.
    if (value >= static_cast<float>(high))
        return high;
    return std::clamp(static_cast<int32_t>(value), low, high);
}

int32_t TruncatedInt(float value)
{
    // Catches NaN as well as values at or below the int minimum; `value == value` is false only
    // for NaN, which gives 0, while minus infinity gives INT32_MIN.
    if (!(value > -2147483648.0f))
        return value == value ? INT32_MIN : 0;
    // As a float this limit rounds up to 2147483648. The largest float below it is 2147483520,
    // which fits, so the cast that follows is always in range.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Fills one face and turns `enabled` on, but never off. ResolveDescs passes the same flag for both
// faces, so one face with its own operations is enough to enable the stencil test.
void ResolveFace(const ShaderStencilOpVals& op, const ShaderPropertyLookup* first, const ShaderPropertyLookup* second,
                 StencilFaceDesc& face, bool& enabled)
{
    // Leaves the face at its description's own defaults and `enabled` as the caller had it.
    if (op.IsDefault())
        return;
    face.func = static_cast<CompareFunction>(ClampedInt(Resolve(op.comp, first, second), 0, 8));
    face.passOp = static_cast<uint8_t>(ClampedInt(Resolve(op.pass, first, second), 0, 7));
    face.failOp = static_cast<uint8_t>(ClampedInt(Resolve(op.fail, first, second), 0, 7));
    face.depthFailOp = static_cast<uint8_t>(ClampedInt(Resolve(op.zFail, first, second), 0, 7));
    enabled = true;
}
} // namespace

bool ShaderStencilOpVals::IsDefault() const
{
    // Compares the references, not the values they resolve to. A `comp` that names a property is
    // not default even if that property holds 8, so it still enables the stencil test.
    const ShaderStencilOpVals defaults;
    return comp == defaults.comp && pass == defaults.pass && fail == defaults.fail && zFail == defaults.zFail;
}

ShaderPassState::ShaderPassState()
{
    for (auto& target : m_Blend)
        for (FloatVal& value : target)
            value = FloatVal::Constant(0.0f);
}

void ShaderPassState::Build(const SerializedShaderState& state, dynamic_array<int32_t>& referencedProperties)
{
    // Has to be set before the loop, because RenderTargetsInUse reads it for the loop's bound: one
    // target without separate blending, kMaxSupportedRenderTargets with it.
    m_SeparateMRTBlend = state.rtSeparateBlend;
    for (int32_t rt = 0; rt < RenderTargetsInUse(); ++rt)
    {
        const SerializedShaderRTBlendState& b = state.rtBlend[rt];
        m_Blend[rt][kSrcBlend] = ToFloatVal(b.srcBlend);
        m_Blend[rt][kDestBlend] = ToFloatVal(b.destBlend);
        m_Blend[rt][kSrcBlendAlpha] = ToFloatVal(b.srcBlendAlpha);
        m_Blend[rt][kDestBlendAlpha] = ToFloatVal(b.destBlendAlpha);
        m_Blend[rt][kBlendOp] = ToFloatVal(b.blendOp);
        m_Blend[rt][kBlendOpAlpha] = ToFloatVal(b.blendOpAlpha);
        m_Blend[rt][kColMask] = ToFloatVal(b.colMask);
    }
    m_AlphaToMask = ToFloatVal(state.alphaToMask);
    m_ZTest = ToFloatVal(state.zTest);
    m_ZWrite = ToFloatVal(state.zWrite);
    m_Culling = ToFloatVal(state.culling);
    m_OffsetUnits = ToFloatVal(state.offsetUnits);
    m_OffsetFactor = ToFloatVal(state.offsetFactor);
    m_ZClip = ToFloatVal(state.zClip);
    m_StencilReadMask = ToFloatVal(state.stencilReadMask);
    m_StencilWriteMask = ToFloatVal(state.stencilWriteMask);
    m_StencilRef = ToFloatVal(state.stencilRef);
    // The reference is noted here because CollectPropertyIds does not visit it. It is no part of
    // the cached device states, being resolved anew for each draw, so its value need not be in
    // their hash.
    if (m_StencilRef.IsOrdinaryProperty())
        referencedProperties.push_back(m_StencilRef.nameID);
    ToStencilOp(state.stencilOp, m_StencilOp);
    ToStencilOp(state.stencilOpFront, m_StencilOpFront);
    ToStencilOp(state.stencilOpBack, m_StencilOpBack);
    m_GpuProgramID = state.gpuProgramID;

    const FloatVal one = FloatVal::Constant(1.0f);
    // Both have to be constants. A property that happens to hold 1 does not compare equal, so its
    // offset is kept.
    if (state.isShadowCaster && m_OffsetFactor == one && m_OffsetUnits == one)
    {
        m_OffsetFactor = FloatVal::Constant(0.0f);
        m_OffsetUnits = FloatVal::Constant(0.0f);
    }
}

ShaderPassStateDescs ShaderPassState::ResolveDescs(const ShaderPropertyLookup* first,
                                                   const ShaderPropertyLookup* second) const
{
    ShaderPassStateDescs d;
    // Targets past the ones in use keep the defaults of BlendStateDesc.
    for (int32_t rt = 0; rt < RenderTargetsInUse(); ++rt)
    {
        RenderTargetBlendDesc& b = d.blend.renderTargets[rt];
        const FloatVal* v = m_Blend[rt];
        b.srcBlend = static_cast<uint8_t>(ClampedInt(Resolve(v[kSrcBlend], first, second), 0, 10));
        b.dstBlend = static_cast<uint8_t>(ClampedInt(Resolve(v[kDestBlend], first, second), 0, 10));
        b.srcBlendAlpha = static_cast<uint8_t>(ClampedInt(Resolve(v[kSrcBlendAlpha], first, second), 0, 10));
        b.dstBlendAlpha = static_cast<uint8_t>(ClampedInt(Resolve(v[kDestBlendAlpha], first, second), 0, 10));
        b.blendOp = static_cast<uint8_t>(ClampedInt(Resolve(v[kBlendOp], first, second), 0, 35));
        b.blendOpAlpha = static_cast<uint8_t>(ClampedInt(Resolve(v[kBlendOpAlpha], first, second), 0, 35));
        b.writeMask = static_cast<uint8_t>(ClampedInt(Resolve(v[kColMask], first, second), 0, 15));
    }
    d.blend.separateMRTBlend = m_SeparateMRTBlend;
    // Any value other than zero turns this on, fractions included, and depthWrite below works the
    // same way. depthClip truncates first, so there 0.5 counts as off.
    d.blend.alphaToMask = Resolve(m_AlphaToMask, first, second) != 0.0f;

    d.depth.depthWrite = Resolve(m_ZWrite, first, second) != 0.0f;
    d.depth.depthFunc = static_cast<CompareFunction>(ClampedInt(Resolve(m_ZTest, first, second), 0, 8));

    d.raster.cullMode = static_cast<CullMode>(ClampedInt(Resolve(m_Culling, first, second), 0, 2));
    // The units are cut to a whole number, so 1.5 gives a bias of 1, while the slope factor keeps
    // its fraction.
    d.raster.depthBias = static_cast<float>(TruncatedInt(Resolve(m_OffsetUnits, first, second)));
    d.raster.slopeScaledDepthBias = Resolve(m_OffsetFactor, first, second);
    d.raster.depthClip = TruncatedInt(Resolve(m_ZClip, first, second)) > 0;

    // The cast keeps the low eight bits instead of clamping: 255 stays 255, 256 becomes 0 and -1
    // becomes 255.
    d.stencil.readMask = static_cast<uint8_t>(TruncatedInt(Resolve(m_StencilReadMask, first, second)));
    d.stencil.writeMask = static_cast<uint8_t>(TruncatedInt(Resolve(m_StencilWriteMask, first, second)));
    const ShaderStencilOpVals* front = &m_StencilOpFront;
    const ShaderStencilOpVals* back = &m_StencilOpBack;
    // When the general operations are set, they replace those of the face that is still drawn: the
    // back face when front faces are culled, the front face when back faces are culled, and both
    // otherwise. The culled face keeps its own operations. cullMode therefore has to be resolved
    // before this point.
    if (!m_StencilOp.IsDefault())
    {
        switch (d.raster.cullMode)
        {
            case CullMode::Front:
                back = &m_StencilOp;
                break;
            case CullMode::Back:
                front = &m_StencilOp;
                break;
            default:
                front = back = &m_StencilOp;
                break;
        }
    }
    ResolveFace(*front, first, second, d.stencil.front, d.stencil.stencilEnable);
    ResolveFace(*back, first, second, d.stencil.back, d.stencil.stencilEnable);
    return d;
}

ShaderPassState::CacheEntry ShaderPassState::ResolveDeviceStates(GfxDevice& device, const ShaderPropertyLookup* first,
                                                                 const ShaderPropertyLookup* second) const
{
    // The entry's hash stays 0 here. PrepareStates fills it in before caching, and ApplyForDraw
    // uses an uncached entry without needing one.
    const ShaderPassStateDescs d = ResolveDescs(first, second);
    CacheEntry entry;
    entry.blend = device.CreateBlendState(d.blend);
    entry.depth = device.CreateDepthState(d.depth);
    entry.raster = device.CreateRasterState(d.raster);
    entry.stencil = device.CreateStencilState(d.stencil);
    return entry;
}

bool ShaderPassState::PrepareStates(GfxDevice& device, uint32_t hash, const ShaderPropertyLookup* first,
                                    const ShaderPropertyLookup* second)
{
    // Keeps each hash in the cache once. A known hash returns before any value is resolved or
    // device object requested, so the sheets passed with it are not read.
    for (const CacheEntry& entry : m_StateCache)
        if (entry.hash == hash)
            return false;
    CacheEntry entry = ResolveDeviceStates(device, first, second);
    entry.hash = hash;
    m_StateCache.push_back(entry);
    return true;
}

const ShaderPassState::CacheEntry* ShaderPassState::FindStates(uint32_t hash) const
{
    for (const CacheEntry& entry : m_StateCache)
        if (entry.hash == hash)
            return &entry;
    // The result points into m_StateCache, so a later PrepareStates that makes the array grow can
    // invalidate it; ApplyForDraw copies the entry for its own use.
    return m_StateCache.empty() ? nullptr : &m_StateCache[0];
}

void ShaderPassState::CollectPropertyIds(const ShaderPropertySheet& defaults, dynamic_array<int32_t>& shaderWide)
{
    // The pass's own list is rebuilt on each call, whereas `shaderWide` is only added to, so that
    // several passes can gather into one list.
    m_PropertyIds.clear();
    m_UsesUndeclaredProperties = false;
    auto visit = [&](const FloatVal& v) {
        // Constants have the id -1 and are skipped here, as are ids of 0x40000000 and above.
        if (!v.IsOrdinaryProperty())
            return;
        // Each id is listed once, in the order of its first visit. Order matters to whoever hashes
        // such a list, because ComputeStatePropertyHash lays the values out in list order.
        if (std::find(m_PropertyIds.begin(), m_PropertyIds.end(), v.nameID) == m_PropertyIds.end())
            m_PropertyIds.push_back(v.nameID);
        // One such property is enough to make ApplyForDraw pass over the cached states and resolve
        // the pass's state again for every draw.
        if (defaults.FindPropertyIndex(v.nameID, ShaderPropertyKind::Float) < 0)
            m_UsesUndeclaredProperties = true;
    };
    for (int32_t rt = 0; rt < RenderTargetsInUse(); ++rt)
    {
        const FloatVal* b = m_Blend[rt];
        for (BlendValue value : {kSrcBlend, kDestBlend, kSrcBlendAlpha, kDestBlendAlpha, kColMask, kBlendOp, kBlendOpAlpha})
            visit(b[value]);
    }
    visit(m_AlphaToMask);
    for (const FloatVal* v : {&m_ZWrite, &m_ZTest, &m_Culling, &m_OffsetUnits, &m_OffsetFactor, &m_ZClip,
                              &m_StencilReadMask, &m_StencilWriteMask})
        visit(*v);
    for (const ShaderStencilOpVals* op : {&m_StencilOp, &m_StencilOpFront, &m_StencilOpBack})
        for (const FloatVal* v : {&op->comp, &op->pass, &op->fail, &op->zFail})
            visit(*v);
    for (int32_t id : m_PropertyIds)
        if (std::find(shaderWide.begin(), shaderWide.end(), id) == shaderWide.end())
            shaderWide.push_back(id);
}

float ShaderPassState::ResolveStencilRef(const ShaderPropertyLookup* first, const ShaderPropertyLookup* second) const
{
    return Resolve(m_StencilRef, first, second);
}

uint32_t ComputeStatePropertyHash(const dynamic_array<int32_t>& propertyIds, const ShaderPropertyLookup* material,
                                  const ShaderPropertyLookup* global)
{
    // With no properties to tell materials apart, they all share the hash 0 and so one cached
    // entry.
    if (propertyIds.empty())
        return 0;
    const size_t bytes = propertyIds.size() * sizeof(float);
    float stackValues[kStackGatherBytes / sizeof(float)];
    dynamic_array<float> heapValues{kMemTempAlloc};
    float* values = stackValues;
    // The stack array is used strictly below the limit: 499 ids take 1996 bytes and stay on the
    // stack, 500 ids take exactly 2000 and go to the temporary heap array.
    if (bytes >= kStackGatherBytes)
    {
        heapValues.resize_uninitialized(propertyIds.size());
        values = heapValues.data();
    }
    // Every id takes a slot, with 0 for a property in neither sheet, so a value's position depends
    // only on the list. A property that is missing and one that holds 0 hash alike.
    for (size_t i = 0; i < propertyIds.size(); ++i)
        values[i] = FindFloat(propertyIds[i], material, global);
    return XXH32(values, bytes, kStatePropertyHashSeed);
}

namespace
{
// A selection gives up after this many failed sweeps.
constexpr int32_t kMaxSelectionRetries = 9;
// Bytes of a draw's prepared parameter values kept on the stack.
constexpr size_t kPreparedValuesInPlace = 1024;
} // namespace

ShaderPass* ShaderPass::Create(ShaderPassKind kind)
{
    // Built in place in memory aligned to 64 bytes, which is why Release destroys and frees it by
    // hand. The count starts at 1, so the caller already owns a reference and must give it back
    // with Release.
    return new (QUARN_MALLOC_ALIGNED(kMemShader, sizeof(ShaderPass), 64)) ShaderPass(kind);
}

ShaderPass::~ShaderPass()
{
    // Gives back the reference SetProgram took for each filled slot; a program set in two slots
    // was counted twice.
    for (PassProgram*& program : m_Programs)
        if (program != nullptr)
            program->Release();
}

void ShaderPass::Release()
{
    // The count is a plain integer, so AddRef and Release have to stay on one thread. After the
    // last Release the pass is gone and must not be touched.
    if (--m_RefCount > 0)
        return;
    this->~ShaderPass();
    QUARN_FREE(kMemShader, this);
}

int32_t ShaderPass::FindTag(int32_t name) const
{
    const auto it = m_Tags.find(name);
    return it != m_Tags.end() ? it->second : 0;
}

void ShaderPass::SetProgram(int32_t slot, PassProgram* program)
{
    // The kept selection may point at variants of the program being replaced, so it is dropped
    // before anything else, even when the new program is then refused.
    m_KeptSelection.generation = 0;
    if (program == nullptr || !program->IsUsable())
    {
        // A refused program is not stored and gains no reference; the slot keeps what it had. No
        // method clears m_Broken again, so the pass stays broken for its lifetime.
        m_Broken = true;
        return;
    }
    {
        // The block ends the write lock before the reference counts change, since releasing the
        // old program needs no access to the failed list.
        ReadWriteLock::AutoWriteLock lock(m_FailedLock);
        for (const ShaderKeywordSet& set : program->GetFailedKeywords())
            if (std::find(m_FailedVariants.begin(), m_FailedVariants.end(), set) == m_FailedVariants.end())
                m_FailedVariants.push_back(set);
    }
    // The new reference is taken before the old one is released, so setting the program a slot
    // already holds cannot destroy it in between.
    program->AddRef();
    if (m_Programs[slot] != nullptr)
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}

// Tells whether removing these sets would change any stage. SelectVariants uses the answer to
// decide if another round can help.
bool ShaderPass::AnyProgramHolds(const dynamic_array<ShaderKeywordSet>& sets) const
{
    for (PassProgram* program : m_Programs)
        if (program != nullptr && program->HoldsVariantIn(sets))
            return true;
    return false;
}

void ShaderPass::ReconcileFailedVariants()
{
    dynamic_array<ShaderKeywordSet> failed(kMemTempAlloc);
    {
        // The list is copied under the read lock and the programs are changed after it is
        // released, so the lock is held only for the copy.
        ReadWriteLock::AutoReadLock lock(m_FailedLock);
        failed = m_FailedVariants;
    }
    if (failed.empty() || !AnyProgramHolds(failed))
        return;
    for (PassProgram* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        // Taken out of every stage, not only the one that failed, so that no stage goes on
        // offering a keyword set another stage cannot serve. A program this leaves unusable breaks
        // the whole pass.
        program->RemoveVariants(failed);
        if (!program->IsUsable())
            m_Broken = true;
    }
}

namespace
{
bool IsMinMaxBlendOp(int32_t op)
{
    return op == 3 || op == 4;
}
bool IsLogicBlendOp(int32_t op)
{
    return op >= 5 && op <= 20;
}
bool IsAdvancedBlendOp(int32_t op)
{
    return op >= 21 && op <= 35;
}

bool TargetBlendSupported(const RenderTargetBlendDesc& target, const GraphicsCaps& caps)
{
    const int32_t colour = target.blendOp;
    const int32_t alpha = target.blendOpAlpha;
    if ((IsMinMaxBlendOp(colour) || IsMinMaxBlendOp(alpha)) && !caps.m_HasBlendMinMax)
        return false;
    if (IsLogicBlendOp(colour) && !caps.m_HasBlendLogicOps)
        return false;
    // An advanced operation has to be the same for colour and alpha: colour 22 with alpha 22
    // passes if the device has advanced blending, colour 22 with alpha 0 never does.
    if (IsAdvancedBlendOp(colour) && (!caps.m_HasBlendAdvanced || alpha != colour))
        return false;
    // The opposite mix, such as colour 0 with alpha 22. When both are equal and advanced, the test
    // above has already checked the device.
    return !(IsAdvancedBlendOp(alpha) && alpha != colour);
}

void PrintUnsupported(const char* shaderName, const core::string& passName, const char* missing)
{
    PrintConsoleMessage("WARNING: Shader ");
    PrintConsoleMessage("Unsupported: '%s' - Pass '%s' has no %s shader\n", shaderName != nullptr ? shaderName : "",
                        passName.c_str(), missing);
}
} // namespace

bool ShaderPass::IsSupported(const char* shaderName, const GraphicsCaps& caps) const
{
    // Grab passes draw with no stage programs, so the checks below would reject them.
    if (m_Kind == ShaderPassKind::Grab)
        return true;
    const PassProgram* vertex = m_Programs[kProgramSlotVertex];
    const PassProgram* fragment = m_Programs[kProgramSlotFragment];
    if (vertex == nullptr)
    {
        PrintUnsupported(shaderName, m_Name, "vertex");
        return false;
    }
    if (fragment == nullptr)
    {
        PrintUnsupported(shaderName, m_Name, "fragment");
        return false;
    }
    // SetProgram refuses unusable programs, but one that was fine then can become unusable once
    // ReconcileFailedVariants has removed variants from it. This case gives false without a
    // message.
    if (m_Broken || !vertex->IsUsable() || !fragment->IsUsable())
        return false;
    // The blending of the pass without any material's values: constants and property defaults alike
    // resolve to what the first cached state would hold for an empty sheet.
    const BlendStateDesc blend = m_State.ResolveDescs(nullptr, nullptr).blend;
    // With both sheets null, every property resolves to 0. A blend operation taken from a property
    // is therefore checked as operation 0, whatever a material sets later.
    if (blend.separateMRTBlend && !caps.m_HasSeparateMRTBlend)
        return false;
    const int32_t targets = blend.separateMRTBlend ? kMaxSupportedRenderTargets : 1;
    for (int32_t rt = 0; rt < targets; ++rt)
        if (!TargetBlendSupported(blend.renderTargets[rt], caps))
            return false;
    return true;
}

uint32_t ShaderPass::ComputeStateKey(GfxDevice& device, const ShaderKeywordSet& keywords,
                                     const ShaderPropertySheet* properties) const
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const ShaderPass* self = this;
    // The record is the pass's address followed by the raw keyword words. As the address is part
    // of the key, a key means something only in this process and while the pass lives.
    uint8_t record[sizeof(self) + sizeof(keywords.words)] = {};
    std::memcpy(record, &self, sizeof(self));
    std::memcpy(record + sizeof(self), keywords.words, sizeof(keywords.words));
    buffer.assign(record, record + sizeof(record));
    for (PassProgram* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        ShaderKeywordSet failedVariant;
        VariantLookupStatus status;
        SubProgram* variant = program->LookupVariant(device, keywords, failedVariant, status);
        // A stage without a variant or without parameters adds nothing to the key. The lookup's
        // status and failed set are not used here, so the pass's failed list does not change.
        if (variant == nullptr || variant->GetParams() == nullptr)
            continue;
        bool perDrawValues = false;
        // No global sheet is passed, so the key follows the material's own values and does not
        // change with the globals.
        variant->GetParams()->PrepareValues(properties, nullptr, buffer, ShaderStage::Vertex, nullptr, perDrawValues);
    }
    return XXH32(buffer.data(), buffer.size(), kStatePropertyHashSeed);
}

// Sweeps the stages until each has a variant or the retries run out. `failed` means that a failed
// sweep could not be improved on, `error` that the retries were used up or the pass is broken; the
// two together decide the result at the end.
PassVariantSelection ShaderPass::SelectVariants(GfxDevice& device, Shader* shader, const ShaderKeywordSet& keywords,
                                                SubProgram* out[6])
{
    // Skips the lookups while no program's choices have changed since the selection was kept and
    // the keywords are the same.
    if (m_KeptSelection.generation == PassProgram::GetChoiceGeneration() && m_KeptSelection.keywords == keywords)
    {
        std::copy(m_KeptSelection.variants, m_KeptSelection.variants + kProgramSlotCount, out);
        return PassVariantSelection::Draw;
    }
    bool error = false;
    bool failed = false;
    // Counts the restarts inside a sweep and the rounds of the outer loop together, so both draw
    // on the one limit and the loop is sure to end.
    int32_t retries = 0;
    for (;;)
    {
        bool sweepFailed = false;
        for (int32_t slot = 0; slot < kProgramSlotCount; ++slot)
            out[slot] = nullptr;
        for (int32_t slot = 0; slot < kProgramSlotCount; ++slot)
        {
            PassProgram* program = m_Programs[slot];
            if (program == nullptr)
                continue;
            ShaderKeywordSet failedVariant;
            VariantLookupStatus status;
            out[slot] = program->LookupVariant(device, keywords, failedVariant, status);
            if (status == VariantLookupStatus::Found)
                continue;
            sweepFailed = true;
            // Both the requested set and the set that failed are recorded with every stage's
            // program, so the stages before and after this one learn of the failure too.
            for (PassProgram* other : m_Programs)
            {
                if (other == nullptr)
                    continue;
                other->AddFailedKeywords(keywords);
                other->AddFailedKeywords(failedVariant);
            }
            // The first nine failures each restart the sweep, because stages already chosen may no
            // longer match. Once the retries are used up, a failure only sets `error` and the
            // sweep goes on to the next stage, which ends it.
            if (retries < kMaxSelectionRetries)
            {
                ++retries;
                slot = -1; // the sweep starts again at the first stage
                for (int32_t s = 0; s < kProgramSlotCount; ++s)
                    out[s] = nullptr;
            }
            else
            {
                error = true;
            }
        }
        // A restart does not reset sweepFailed, so a sweep that recovered on its second try still
        // goes on to the merging below.
        if (!sweepFailed)
        {
            // Only a selection that needed no retry is kept; one reached after failures is worked
            // out again for the next draw.
            if (retries == 0)
            {
                m_KeptSelection.keywords = keywords;
                std::copy(out, out + kProgramSlotCount, m_KeptSelection.variants);
                m_KeptSelection.generation = PassProgram::GetChoiceGeneration();
            }
            break;
        }
        {
            ReadWriteLock::AutoWriteLock lock(m_FailedLock);
            for (PassProgram* program : m_Programs)
            {
                if (program == nullptr)
                    continue;
                for (const ShaderKeywordSet& set : program->GetFailedKeywords())
                    if (std::find(m_FailedVariants.begin(), m_FailedVariants.end(), set) == m_FailedVariants.end())
                        m_FailedVariants.push_back(set);
            }
        }
        dynamic_array<ShaderKeywordSet> failedSets(kMemTempAlloc);
        {
            ReadWriteLock::AutoReadLock lock(m_FailedLock);
            failedSets = m_FailedVariants;
        }
        // Nothing is left to remove, so another round could not improve on this one. If stage 0
        // failed once and the restart found every stage, `error` is still false and the variants
        // in `out` are drawn; with a broken pass the result is DrawNothing.
        if (!AnyProgramHolds(failedSets))
        {
            failed = true;
            error = error || m_Broken;
            break;
        }
        // Changes what the programs hold, so the variants in `out` are out of date and the loop
        // chooses them again.
        ReconcileFailedVariants();
        if (++retries > kMaxSelectionRetries)
        {
            failed = true;
            error = true;
            break;
        }
        error = error || m_Broken;
    }
    // A sweep that at last succeeds leaves `failed` false, so an `error` from an earlier round
    // gives the default shader instead of nothing.
    if (failed && error)
    {
        Shader::QueueForRecheck(shader);
        return PassVariantSelection::DrawNothing;
    }
    if (error)
        return PassVariantSelection::DrawDefaultShader;
    return PassVariantSelection::Draw;
}

namespace
{
// The first pass of the default shader's active subshader, with the first variant of each of its
// stage programs (GPU programs made first); null when there is no such pass.
ShaderPass* SelectDefaultShaderVariants(GfxDevice& device, SubProgram* out[kProgramSlotCount])
{
    // Cleared first, so the early returns leave no variants of the failed selection behind in
    // `out`.
    std::fill(out, out + kProgramSlotCount, nullptr);
    Shader* shader = Shader::GetDefaultShader();
    ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return nullptr;
    SubShader& subShader = form->GetActiveSubShader();
    if (subShader.GetPassCount() == 0)
        return nullptr;
    ShaderPass* pass = subShader.GetPass(0);
    if (pass->m_Kind != ShaderPassKind::Normal)
        return nullptr;
    for (int32_t slot = 0; slot < kProgramSlotCount; ++slot)
    {
        PassProgram* program = pass->GetProgram(slot);
        if (program == nullptr || program->GetVariantCount() == 0)
            continue;
        // Takes the first variant whatever the draw's keywords are. No lookup has run for it, so
        // its GPU program is requested here, before ApplyForDraw tests for one.
        out[slot] = program->GetVariant(0);
        out[slot]->EnsureGpuProgram(device);
    }
    return pass;
}
} // namespace

PassVariantSelection ShaderPass::ApplyForDraw(GfxDevice& device, Shader* shader, const ShaderKeywordSet& keywords,
                                              const ShaderPropertySheet* properties,
                                              const ShaderPropertyLookup* global, const ShaderPassApplyOptions& options)
{
    // Counted before any early return, so grab passes and draws that end in DrawNothing are
    // included.
    ++device.GetStats().setPassCalls;
    SubProgram* variants[kProgramSlotCount] = {};
    // Cleared at the start and filled only after the last early return, so a caller sees variants
    // only when a draw was set up.
    if (options.programsOut != nullptr)
        std::fill(options.programsOut, options.programsOut + kProgramSlotCount, nullptr);
    if (m_Kind == ShaderPassKind::Grab)
    {
        if (options.grabContext != nullptr)
            GrabPasses::GrabNow(device, GrabPasses::GetTextureNameOf(*this), *options.grabContext);
        return PassVariantSelection::DrawNothing;
    }
    const PassVariantSelection selection = SelectVariants(device, shader, keywords, variants);
    if (selection == PassVariantSelection::DrawNothing)
        return selection;
    // The render state comes from the pass whose programs draw.
    const ShaderPass* drawing = this;
    if (selection == PassVariantSelection::DrawDefaultShader)
        drawing = SelectDefaultShaderVariants(device, variants);
    SubProgram* vertex = variants[kProgramSlotVertex];
    // A selection that succeeded can still end here: without a vertex GPU program there is nothing
    // to draw with, and no device state has been set yet.
    if (drawing == nullptr || vertex == nullptr || vertex->GetGpuProgram() == nullptr)
        return PassVariantSelection::DrawNothing;
    if (options.programsOut != nullptr)
        std::copy(variants, variants + kProgramSlotCount, options.programsOut);
    const ShaderPropertyLookup* lookup = properties;
    // One GLSL program holds both stages: the vertex slot's carries the draw.
    constexpr int32_t stage = static_cast<int32_t>(ShaderStage::Vertex);
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    programs[stage] = vertex->GetGpuProgram();
    parameters[stage] = vertex->GetParams();
    // Most passes' values fit in the frame's storage; a larger set moves to a temporary buffer of
    // its own. The device consumes the values before this returns.
    alignas(16) uint8_t preparedStorage[kPreparedValuesInPlace];
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    prepared.wrap_external(preparedStorage, preparedStorage + sizeof(preparedStorage));
    prepared.clear();
    // With neither sheet there are no values to prepare. Otherwise the variant's plan is tried
    // first when the sources are known, and the general PrepareValues runs when there are none or
    // the plan returns false.
    if (parameters[stage] != nullptr && (lookup != nullptr || global != nullptr) &&
        (options.sources == nullptr ||
         !vertex->GetParameterPlans().Prepare(*parameters[stage], *options.sources, prepared)))
    {
        bool perDrawValues = false;
        parameters[stage]->PrepareValues(lookup, global, prepared, ShaderStage::Vertex, nullptr, perDrawValues);
    }
    values[stage] = prepared.empty() ? nullptr : prepared.data();
    // A device with a program per stage (Metal) also draws with the fragment slot's; a GLSL variant
    // leaves that slot empty.
    SubProgram* fragment = variants[kProgramSlotFragment];
    // A separate buffer, because the vertex values have to stay in place until the device call
    // below reads both stages.
    dynamic_array<uint8_t> fragmentPrepared(kMemTempAlloc);
    if (fragment != nullptr && fragment->GetGpuProgram() != nullptr)
    {
        constexpr int32_t fragmentStage = static_cast<int32_t>(ShaderStage::Fragment);
        programs[fragmentStage] = fragment->GetGpuProgram();
        parameters[fragmentStage] = fragment->GetParams();
        if (parameters[fragmentStage] != nullptr && (lookup != nullptr || global != nullptr) &&
            (options.sources == nullptr ||
             !fragment->GetParameterPlans().Prepare(*parameters[fragmentStage], *options.sources, fragmentPrepared)))
        {
            bool perDrawValues = false;
            parameters[fragmentStage]->PrepareValues(lookup, global, fragmentPrepared, ShaderStage::Fragment, nullptr,
                                                     perDrawValues);
        }
        values[fragmentStage] = fragmentPrepared.empty() ? nullptr : fragmentPrepared.data();
    }
    // A threadable device is handed the prepared bytes, while the other kind gets the two sheets
    // themselves and not the bytes.
    if (device.IsThreadable())
        static_cast<GfxThreadableDevice&>(device).SetShadersWorker(programs, parameters, values);
    else
        device.SetShadersMainThread(programs, parameters, lookup, global);

    const ShaderPassState& state = drawing->m_State;
    // States of a pass with undeclared properties are not taken from the cache, since the hash may
    // not cover all the values they depend on.
    const ShaderPassState::CacheEntry* cached =
        state.UsesUndeclaredProperties() ? nullptr : state.FindStates(options.stateHash);
    const ShaderPassState::CacheEntry states =
        cached != nullptr ? *cached : state.ResolveDeviceStates(device, lookup, global);
    const FloatVal& stencilRef = state.GetStencilRef();
    // The reference is not part of the cached entry, so materials that differ only in it can share
    // one. The fraction is cut off: 2.9 gives 2.
    const int32_t reference =
        stencilRef.IsConstant() ? static_cast<int32_t>(stencilRef.value)
                                : static_cast<int32_t>(state.ResolveStencilRef(lookup, global));
    device.SetBlendState(states.blend);
    device.SetDepthState(states.depth);
    device.SetRasterState(states.raster);
    if (options.applyStencilState)
        device.SetStencilState(states.stencil, reference);
    else
        device.SetStencilReference(reference);
    // Can be DrawDefaultShader, which tells the caller that the state and programs now set belong
    // to the default shader's pass and not to this one.
    return selection;
}
