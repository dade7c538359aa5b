#pragma once
// The stored form of a shader: properties, sub-shaders, passes with their fixed-function state and
// stage programs (one sub-program per compiled variant), as one record tree that every transfer
// backend walks in the same field order. Tag maps and state-value property names are held as ids in
// memory and as text in the stream; sub-program parameter names are resolved from the pass's name
// table after a read and the table is rebuilt before a write.
//
// Threads: one shader is transferred by one thread at a time; name resolution registers names in the
// process-wide registries under their own locks.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstdio>
#include <map>

class ShaderKeywordMap;
struct ShaderKeywordSpace;

// The stored name of "no property".
constexpr const char* kNonInitPropertyName = "<noninit>";

// Tag name id to tag value id; the stream holds the texts as a map of string pairs.
struct SerializedTagMap
{
    std::map<int32_t, int32_t> tags;

    static const char* GetTypeString() { return "SerializedTagMap"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::map<core::string, core::string> texts;
        if constexpr (!TransferFunction::IsReadingAny())
            for (const auto& [name, value] : tags)
                texts.emplace(ShaderTag::GetName(name), ShaderTag::GetName(value));
        transfer.Transfer(texts, "tags");
        if constexpr (TransferFunction::IsReadingAny())
        {
            // The converting reader leaves the map alone when the stored record has no "tags".
            if (TransferFunction::IsSafeReading() && !transfer.DidReadLastField())
                return;
            tags.clear();
            for (const auto& [name, value] : texts)
                tags[ShaderTag(name).id] = ShaderTag(value).id;
        }
    }
    // The value id of the tag, 0 when absent.
    int32_t Find(int32_t name) const
    {
        const auto it = tags.find(name);
        return it != tags.end() ? it->second : 0;
    }
};

// One stored state value: the float, and the name of the property that drives it (empty: none;
// stored as "<noninit>").
struct SerializedShaderFloatValue
{
    float val = 0.0f;
    core::string name;

    static const char* GetTypeString() { return "SerializedShaderFloatValue"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(val, "val");
        TransferPropertyName(transfer, name);
    }
    template <class TransferFunction> static void TransferPropertyName(TransferFunction& transfer, core::string& name)
    {
        core::string stored = name.empty() ? core::string(kNonInitPropertyName) : name;
        transfer.Transfer(stored, "name");
        if constexpr (TransferFunction::IsReadingAny())
            name = stored == kNonInitPropertyName ? core::string() : stored;
    }
};

struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    core::string name;

    static const char* GetTypeString() { return "SerializedShaderVectorValue"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
        SerializedShaderFloatValue::TransferPropertyName(transfer, name);
    }
};

struct SerializedShaderRTBlendState
{
    SerializedShaderFloatValue srcBlend{1.0f, {}}, destBlend, srcBlendAlpha{1.0f, {}}, destBlendAlpha, blendOp,
        blendOpAlpha, colMask{15.0f, {}};

    static const char* GetTypeString() { return "SerializedShaderRTBlendState"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(srcBlend, "srcBlend");
        transfer.Transfer(destBlend, "destBlend");
        transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
        transfer.Transfer(destBlendAlpha, "destBlendAlpha");
        transfer.Transfer(blendOp, "blendOp");
        transfer.Transfer(blendOpAlpha, "blendOpAlpha");
        transfer.Transfer(colMask, "colMask");
    }
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue comp, pass, fail, zFail;

    static const char* GetTypeString() { return "SerializedStencilOp"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(pass, "pass");
        transfer.Transfer(fail, "fail");
        transfer.Transfer(zFail, "zFail");
        transfer.Transfer(comp, "comp");
    }
};

// The fixed-function state of a pass as stored (record version 2).
struct SerializedShaderState
{
    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[kMaxSupportedRenderTargets];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue alphaToMask;
    SerializedShaderFloatValue zClip, zTest, zWrite, culling, offsetFactor, offsetUnits;
    SerializedShaderFloatValue stencilRef, stencilReadMask, stencilWriteMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;
    bool isShadowCaster = false; // the pass's LightMode tag is "SHADOWCASTER" (set while building)

    static const char* GetTypeString() { return "SerializedShaderState"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "rtBlend%d", static_cast<int>(i));
            transfer.Transfer(rtBlend[i], name);
        }
        transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
            {
                // Version 1 kept one blend state's fields at state level: they become render target 0's.
                rtBlend[0].Transfer(transfer);
                rtSeparateBlend = false;
            }
        }
        transfer.Transfer(zClip, "zClip");
        transfer.Transfer(zTest, "zTest");
        transfer.Transfer(zWrite, "zWrite");
        transfer.Transfer(culling, "culling");
        transfer.Transfer(offsetFactor, "offsetFactor");
        transfer.Transfer(offsetUnits, "offsetUnits");
        transfer.Transfer(alphaToMask, "alphaToMask");
        transfer.Transfer(stencilOp, "stencilOp");
        transfer.Transfer(stencilOpFront, "stencilOpFront");
        transfer.Transfer(stencilOpBack, "stencilOpBack");
        transfer.Transfer(stencilReadMask, "stencilReadMask");
        transfer.Transfer(stencilWriteMask, "stencilWriteMask");
        transfer.Transfer(stencilRef, "stencilRef");
        transfer.Transfer(fogStart, "fogStart");
        transfer.Transfer(fogEnd, "fogEnd");
        transfer.Transfer(fogDensity, "fogDensity");
        transfer.Transfer(fogColor, "fogColor");
        transfer.Transfer(fogMode, "fogMode");
        transfer.Transfer(gpuProgramID, "gpuProgramID");
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_LOD, "m_LOD");
        transfer.Transfer(lighting, "lighting");
        transfer.Align();
    }
};

struct SerializedTextureProperty
{
    core::string m_DefaultName;
    int32_t m_TexDim = 1;

    static const char* GetTypeString() { return "SerializedTextureProperty"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DefaultName, "m_DefaultName");
        transfer.Transfer(m_TexDim, "m_TexDim");
    }
};

// Property types of the stored form.
enum class SerializedPropertyType : int32_t
{
    Color = 0,
    Vector = 1,
    Float = 2,
    Range = 3,
    Texture = 4,
};

struct SerializedProperty
{
    core::string m_Name;
    core::string m_Description;
    dynamic_array<core::string> m_Attributes{kMemShader};
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {};
    SerializedTextureProperty m_DefTexture;

    static const char* GetTypeString() { return "SerializedProperty"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Description, "m_Description");
        transfer.Transfer(m_Attributes, "m_Attributes");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Flags, "m_Flags");
        transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
        transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
        transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
        transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
        transfer.Transfer(m_DefTexture, "m_DefTexture");
    }
};

struct SerializedProperties
{
    dynamic_array<SerializedProperty> m_Props{kMemShader};

    static const char* GetTypeString() { return "SerializedProperties"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Props, "m_Props"); }
};

struct SerializedProgram
{
    dynamic_array<SerializedSubProgram> m_SubPrograms{kMemShader};

    static const char* GetTypeString() { return "SerializedProgram"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_SubPrograms, "m_SubPrograms");
    }
};

// Pass kinds of the stored form.
enum class SerializedPassType : int32_t
{
    Normal = 0,
    Use = 1,
    Grab = 2,
};

// Stage-program slots: bit i of a pass's program mask is slot i; slot 0 is never stored.
enum ShaderProgramSlot : int32_t
{
    kProgramSlotNone = 0,
    kProgramSlotVertex = 1,
    kProgramSlotFragment = 2,
    kProgramSlotGeometry = 3,
    kProgramSlotHull = 4,
    kProgramSlotDomain = 5,
    kProgramSlotCount = 6,
};

struct SerializedPass
{
    std::map<core::string, int32_t> m_NameIndices;
    int32_t m_Type = 0;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    SerializedProgram programs[kProgramSlotCount]; // slot 0 stays empty
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    SerializedTagMap m_Tags;

    static const char* GetTypeString() { return "SerializedPass"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndices, "m_NameIndices");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_State, "m_State");
        transfer.Transfer(m_ProgramMask, "m_ProgramMask");
        transfer.Transfer(programs[kProgramSlotVertex], "progVertex");
        transfer.Transfer(programs[kProgramSlotFragment], "progFragment");
        transfer.Transfer(programs[kProgramSlotGeometry], "progGeometry");
        transfer.Transfer(programs[kProgramSlotHull], "progHull");
        transfer.Transfer(programs[kProgramSlotDomain], "progDomain");
        transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
        transfer.Transfer(m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant");
        transfer.Align();
        transfer.Transfer(m_UseName, "m_UseName");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_TextureName, "m_TextureName");
        transfer.Transfer(m_Tags, "m_Tags");
    }
};

struct SerializedSubShader
{
    dynamic_array<SerializedPass> m_Passes{kMemShader};
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    static const char* GetTypeString() { return "SerializedSubShader"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Passes, "m_Passes");
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_LOD, "m_LOD");
    }
};

struct SerializedShaderDependency
{
    core::string from;
    core::string to;

    static const char* GetTypeString() { return "SerializedShaderDependency"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(from, "from");
        transfer.Transfer(to, "to");
    }
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders{kMemShader};
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    dynamic_array<SerializedShaderDependency> m_Dependencies{kMemShader};
    bool m_DisableNoSubshadersMessage = false;

    static const char* GetTypeString() { return "SerializedShader"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PropInfo, "m_PropInfo");
        transfer.Transfer(m_SubShaders, "m_SubShaders");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
        transfer.Transfer(m_FallbackName, "m_FallbackName");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
        transfer.Align();
    }
};

// After a read: parameter names from the pass's name table, keyword sets from the keyword index
// lists (global names in `globalKeywords`, local ones in `localKeywords`). Only slots whose mask bit
// is set are visited.
void ResolveSerializedPassNames(SerializedPass& pass, ShaderKeywordMap& globalKeywords,
                                ShaderKeywordMap& localKeywords);
// Before a write: the name table again from the parameter names and keyword sets, indices in order
// of first use.
void RebuildSerializedPassNameTable(SerializedPass& pass, const ShaderKeywordSpace& space);
