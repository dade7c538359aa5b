/*
 * Builds the runtime form of a shader from its serialized data, going down from sub-shaders to
 * passes, pass programs and program variants. A null result on the way down means that a piece
 * does not suit the device or could not be built, and the level above decides whether to skip it
 * or give up too. The build context carries the dependency list through all of this: a baked build
 * searches it, any other build clears and refills it. A form left without sub-shaders is deleted
 * at the end.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/LegacyShaderNames.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr uint32_t kPropertyFlagGamma = 1u << 4;  // stored in gamma space: no conversion
constexpr uint32_t kPropertyFlagLinear = 1u << 5; // convert as a colour
constexpr size_t kMaxUsedShaderNameLength = 255;
const char* const kUnknownShaderName = "<unknown shader>";

const char* ShaderNameOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetName() : kUnknownShaderName;
}

int32_t InstanceIDOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

bool IsNullDevice()
{
    return GetGraphicsCaps().m_RendererType == kGfxRendererNull;
}

// The null device draws nothing, so it keeps the programs of the platform it reads (the blob's first):
// a shader, its passes and its properties stay as a real device would see them.
bool KeepsProgramType(int32_t gpuProgramType)
{
    return IsNullDevice() || IsGpuProgramTypeSupported(gpuProgramType);
}

// The name asked for may be an old one, so it also matches a shader that carries the current name
// for it.
bool MatchesName(Shader& shader, const char* name)
{
    if (shader.GetNameString() == name)
        return true;
    const char* current = LookupLegacyShaderName(name);
    return current != nullptr && shader.GetNameString() == current;
}

void SetDefaultProperties(const SerializedShader& source, ShaderPropertySheet& sheet)
{
    for (const SerializedProperty& property : source.m_PropInfo.m_Props)
    {
        const int32_t id = FastPropertyName::ToID(property.m_Name.c_str());
        const float* v = property.m_DefValue;
        // The linear bit wins when both are set. For a colour, flags 16 give gammaOnly and no
        // colour flag, while 0, 32 and 48 keep the colour flag.
        const bool gammaOnly = (property.m_Flags & kPropertyFlagGamma) != 0 && (property.m_Flags & kPropertyFlagLinear) == 0;
        const bool linear = (property.m_Flags & kPropertyFlagLinear) != 0;
        switch (static_cast<SerializedPropertyType>(property.m_Type))
        {
        case SerializedPropertyType::Color:
            sheet.SetVector(id, Vector4f(v[0], v[1], v[2], v[3]), gammaOnly ? 0u : kShaderPropertyColor);
            break;
        // Vectors and floats have the opposite default to colours: without the linear bit they are
        // not marked for conversion.
        case SerializedPropertyType::Vector:
            sheet.SetVector(id, Vector4f(v[0], v[1], v[2], v[3]), linear ? kShaderPropertyColor : 0u);
            break;
        case SerializedPropertyType::Float:
        case SerializedPropertyType::Range:
            // SetFloat takes the flags before the value, SetVector after it.
            sheet.SetFloat(id, linear ? kShaderPropertyColor : 0u, v[0]);
            break;
        case SerializedPropertyType::Texture:
        {
            ShaderTextureName name(id);
            sheet.GetOrAddTexture(name, property.m_DefTexture.m_TexDim,
                                  FastPropertyName::ToID(property.m_DefTexture.m_DefaultName.c_str()));
            break;
        }
        // A property of an unknown type is left out of the sheet.
        default: break;
        }
    }
}

// A record taken from the blob entry, or null (the record given is used as it is).
SubProgram* BuildSubProgram(const SerializedSubProgram& record, dynamic_array<int32_t>& passProperties, Shader* shader);

// Builds the variant from the record's own code and parameter tables without looking at the blob.
// Returns null when the device does not keep the program type.
SubProgram* BuildFromRecord(const SerializedSubProgram& record, dynamic_array<int32_t>& passProperties, Shader* shader)
{
    if (!KeepsProgramType(record.gpuProgramType))
        return nullptr;
    static const core::string kEmpty;
    SubProgram* built =
        QUARN_NEW_ARGS(SubProgram, kMemShader, shader != nullptr ? shader->GetNameString() : kEmpty,
                       record.gpuProgramType, record.programCode, record.keywords, &passProperties);
    SubProgramParameters parameters;
    parameters.vectors = record.vectorParams;
    parameters.matrices = record.matrixParams;
    parameters.textures = record.textureParams;
    parameters.constantBuffers = record.constantBuffers;
    parameters.constantBufferBindings = record.constantBufferBindings;
    built->SetParameters(std::move(parameters));
    return built;
}

SubProgram* BuildSubProgram(const SerializedSubProgram& record, dynamic_array<int32_t>& passProperties, Shader* shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tiers 0 to 2 must equal the active tier; a higher value passes on every tier.
    if (record.shaderHardwareTier <= 2 && record.shaderHardwareTier != caps.m_ActiveTier)
        return nullptr;
    // Any required bit the device lacks rejects the variant: requirements 0110 against caps 0010
    // leave 0100.
    if ((static_cast<uint32_t>(record.shaderRequirements) & ~caps.m_ShaderCaps) != 0)
        return nullptr;
    // This index marks a record that has no blob entry and is used directly. It also ends the
    // recursion below.
    if (record.blobIndex == 0xFFFFFFFFu)
        return BuildFromRecord(record, passProperties, shader);
    // Rejects an unsuitable type before the blob is touched. Type 0 is let through, since the blob
    // entry's own type is checked later.
    if (record.gpuProgramType != 0 && !KeepsProgramType(record.gpuProgramType))
        return nullptr;
    const uint8_t* entry = nullptr;
    size_t size = 0;
    if (shader != nullptr && shader->GetProgramBlob(record.blobIndex, entry, size))
    {
        // The type is read from the entry first, so an unsuitable program is not parsed.
        if (!KeepsProgramType(GetGpuProgramTypeFromBlob(entry, size)))
            return nullptr;
        ShaderKeywordSpace& space = shader->GetKeywordSpace();
        SerializedSubProgram* parsed =
            ParseShaderProgramBlobEntry(entry, size, *space.globalMap, space.localMap, nullptr);
        if (parsed != nullptr)
        {
            // The outer record has already passed the tier and requirement tests, so tier 3 and
            // requirements 0 let the parsed one through them. The index makes the nested call
            // build from the parsed record instead of looking in the blob again.
            parsed->blobIndex = 0xFFFFFFFFu;
            parsed->shaderHardwareTier = 3;
            parsed->shaderRequirements = 0;
            SubProgram* built = BuildSubProgram(*parsed, passProperties, shader);
            // The parsed record belongs to this function and is needed only until the variant is
            // built.
            QUARN_DELETE(parsed, kMemShader);
            return built;
        }
        LogWithMode(kModeWarning,
                    Format("Failed to load GpuProgram from binary shader data in '%s'.", ShaderNameOf(shader)).c_str(),
                    __FILE__, __LINE__, InstanceIDOf(shader));
    }
    else if (!IsNullDevice())
    {
        LogWithMode(kModeWarning,
                    Format("Failed to find expected binary shader data in '%s'.", ShaderNameOf(shader)).c_str(),
                    __FILE__, __LINE__, InstanceIDOf(shader));
    }
    // Reached when the blob entry is missing or cannot be parsed: the outer record's own data is
    // used, and its type check may still return null.
    return BuildFromRecord(record, passProperties, shader);
}

ShaderPass* BuildPass(const SerializedPass& source, Shader* shader)
{
    const SerializedShaderState& state = source.m_State;
    const int32_t lightMode = state.m_Tags.Find(shadertag::LightMode.id);
    const int32_t deferred = GetPassTypeTag(static_cast<int32_t>(ShaderPassType::Deferred)).id;
    // A deferred pass is dropped on a device without deferred shading, and the caller carries on
    // with the other passes. The test against 0 keeps a pass without a light mode from matching.
    if (!GetGraphicsCaps().m_SupportsDeferredShading && lightMode != 0 && lightMode == deferred)
        return nullptr;
    ShaderPass* pass = ShaderPass::Create(ShaderPassKind::Normal);
    // The source is const, so the shadow caster mark is set on a copy before the state is built
    // from it.
    SerializedShaderState built = state;
    built.isShadowCaster = lightMode != 0 && lightMode == shadertag::ShadowCaster.id;
    // m_ReferencedProperties is one list for the whole pass: the state build gets it first, then
    // every program built below.
    pass->m_State.Build(built, pass->m_ReferencedProperties);
    pass->m_Tags = state.m_Tags.tags;
    // A pass with lighting on but no light mode is tagged Vertex. This has to follow the copy of
    // the tags, which would otherwise overwrite it.
    if (state.lighting && pass->FindTag(shadertag::LightMode.id) == 0)
        pass->m_Tags[shadertag::LightMode.id] = shadertag::Vertex.id;
    pass->m_HasInstancingVariant = source.m_HasInstancingVariant;
    pass->m_HasProceduralInstancingVariant = source.m_HasProceduralInstancingVariant;
    pass->m_Name = state.m_Name;
    pass->m_GpuProgramId = state.gpuProgramID;
    for (int32_t slot = 0; slot < kProgramSlotCount; ++slot)
    {
        // Bit n of the mask stands for slot n, so a mask of 5 builds slots 0 and 2.
        if ((source.m_ProgramMask & (1u << slot)) == 0)
            continue;
        PassProgram* program =
            BuildPassProgram(source.programs[slot], slot, state.gpuProgramID, pass->m_ReferencedProperties, shader);
        pass->SetProgram(slot, program);
        // Gives up this function's reference once the pass has been handed the program.
        program->Release();
    }
    // Runs after the loop so that every slot's program is in place.
    pass->ReconcileFailedVariants();
    return pass;
}

ShaderPass* BuildGrabPass(const SerializedPass& source)
{
    ShaderPass* pass = ShaderPass::Create(ShaderPassKind::Grab);
    pass->m_Name = source.m_Name;
    pass->m_Tags = source.m_Tags.tags;
    // Without a texture name the pass keeps the default value of m_GrabTextureName.
    if (!source.m_TextureName.empty())
        pass->m_GrabTextureName = FastPropertyName::ToID(source.m_TextureName.c_str());
    return pass;
}

// Returns null when a used pass cannot be found, which drops the whole sub-shader; a normal pass
// that does not suit the device is merely left out.
SubShader* BuildSubShader(const SerializedSubShader& source, ShaderBuildContext& context)
{
    SubShader* subShader = QUARN_NEW(SubShader, kMemShader);
    for (const SerializedPass& pass : source.m_Passes)
    {
        switch (static_cast<SerializedPassType>(pass.m_Type))
        {
        case SerializedPassType::Grab: subShader->AddPass(BuildGrabPass(pass)); break;
        case SerializedPassType::Use:
        {
            // The last slash separates shader from pass: "A/B/PASS" means pass "PASS" of shader
            // "A/B". With no slash, or only a leading one, nothing is searched and the sub-shader
            // is dropped.
            const size_t slash = pass.m_UseName.rfind('/');
            dynamic_array<ShaderPass*> found(kMemTempAlloc);
            if (slash != core::string::npos && slash != 0)
            {
                // Longer shader names are cut: with the slash at 300, only the first 255
                // characters are looked up.
                const core::string shaderName = pass.m_UseName.substr(0, std::min(slash, kMaxUsedShaderNameLength));
                const core::string passName = pass.m_UseName.substr(slash + 1);
                Shader* other = FindShaderForBuild(shaderName.c_str(), context);
                const ShaderLabShader* form = other != nullptr ? other->GetShaderLabShader() : nullptr;
                // Only the first sub-shader of the other shader is searched.
                if (form != nullptr && form->GetSubShaderCount() > 0)
                    form->GetSubShader(0).CollectPassesByName(passName.c_str(), found);
            }
            if (found.empty())
            {
                // Passes added so far go with the sub-shader, so no partly filled one reaches the
                // form.
                QUARN_DELETE(subShader, kMemShader);
                return nullptr;
            }
            // One name can bring in several passes, and they are added in the order found.
            for (ShaderPass* used : found)
                subShader->AddPass(used);
            break;
        }
        case SerializedPassType::Normal:
            if (ShaderPass* built = BuildPass(pass, context.shader))
                subShader->AddPass(built);
            break;
        default: break;
        }
    }
    subShader->m_Tags = source.m_Tags.tags;
    subShader->m_LOD = source.m_LOD;
    // Built last, when all passes have been added.
    subShader->BuildLightModeTable();
    return subShader;
}
} // namespace

// Finds another shader while one is being built. A baked build accepts only shaders from the
// dependency list; any other build looks the name up globally and records the result in that list.
// Returns null without a name or a list.
Shader* FindShaderForBuild(const char* name, ShaderBuildContext& context)
{
    if (name == nullptr || context.dependencies == nullptr)
        return nullptr;
    if (context.baked)
    {
        for (const PPtr<Shader>& dependency : *context.dependencies)
        {
            Shader* shader = dependency.Resolve();
            if (shader == nullptr)
                continue;
            // Parsing comes before the comparison, so the name is compared on a parsed shader.
            shader->ParseIfNeeded();
            if (MatchesName(*shader, name))
                return shader;
        }
        return nullptr;
    }
    Shader* shader = Shader::FindShaderByName(name);
    if (shader == nullptr)
        return nullptr;
    shader->ParseIfNeeded();
    const PPtr<Shader> reference(shader);
    // A shader used by several passes is recorded only once.
    if (std::find(context.dependencies->begin(), context.dependencies->end(), reference) ==
        context.dependencies->end())
        context.dependencies->push_back(reference);
    return shader;
}

// Does not return null: if no variant suits the device, the program is simply empty. The caller
// receives a reference it has to release.
PassProgram* BuildPassProgram(const SerializedProgram& program, int32_t slot, int32_t gpuProgramId,
                              dynamic_array<int32_t>& passProperties, Shader* shader)
{
    PassProgram* built = QUARN_NEW_ARGS(PassProgram, kMemShader, slot, gpuProgramId);
    const bool nullDevice = IsNullDevice();
    for (const SerializedSubProgram& record : program.m_SubPrograms)
        if (SubProgram* variant = BuildSubProgram(record, passProperties, shader))
            built->AddSubProgram(variant, nullDevice);
    return built;
}

ShaderLabShader* BuildShaderLabShader(const SerializedShader& source, ShaderBuildContext& context)
{
    // The list is output in this case, so entries of an earlier build are removed before the
    // sub-shaders add theirs. In a baked build it is input and must stay.
    if (!context.baked && context.dependencies != nullptr)
        context.dependencies->clear();
    ShaderLabShader* form = QUARN_NEW(ShaderLabShader, kMemShader);
    // A shader that names itself as its fallback gets none.
    if (source.m_FallbackName != source.m_Name)
        form->m_FallbackName = source.m_FallbackName;
    form->m_Name = source.m_Name;
    form->m_CustomEditorName = source.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : source.m_Dependencies)
        form->m_DependencyList.push_back({dependency.from, dependency.to});
    form->m_DefaultProperties = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
    SetDefaultProperties(source, *form->m_DefaultProperties);
    // Unsuitable sub-shaders are skipped and the rest keep their source order.
    for (const SerializedSubShader& subShader : source.m_SubShaders)
        if (SubShader* built = BuildSubShader(subShader, context))
            form->AddSubShader(built);
    // Comes after the shader's own sub-shaders and before the caller counts them.
    form->AppendFallback(context);
    form->ResolveDependencies(context);
    return form;
}

ShaderLabShader* CreateShaderLabShader(const SerializedShader& source, ShaderBuildContext& context)
{
    ShaderLabShader* form = BuildShaderLabShader(source, context);
    // The count is taken after the fallback step, so a shader with no suitable sub-shader of its
    // own is not given up before its fallback was tried.
    if (form->GetSubShaderCount() > 0)
        return form;
    // The flag silences only the message; the form is deleted and null returned either way.
    if (!source.m_DisableNoSubshadersMessage)
    {
        PrintConsoleMessage("ERROR: Shader ");
        PrintConsoleMessage("%s", "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    QUARN_DELETE(form, kMemShader);
    return nullptr;
}
