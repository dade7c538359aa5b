/*
 * Walks a shader form from subshader to pass, stage and variant, and sorts what the programs read
 * into the shader-wide layout, the variant's binding table and the subshader's batch compatibility
 * code. BuildMaterialBufferLayout runs a temporary Examiner, which empties the layout, examines
 * the subshaders in order and sorts the buffer members at the end. The layout is shared by all
 * subshaders, so the first variant to name a texture or member settles its entry, while the
 * examination state and the per-draw checker start anew for each subshader. A problem does not
 * stop the walk: it is recorded, and a later one replaces it.
 */
#include "Runtime/Shaders/ShaderImpl/MaterialBufferLayout.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinPerRendererConstants.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// The position in this list is the slot number and the index into
// SubProgramBindings::perObjectTextures, so reordering the names moves the textures to other
// slots.
constexpr const char* kPerObjectTextureNames[kPerObjectTextureSlotCount] = {
    "quarn_DynamicLightmap", "quarn_DynamicDirectionality",
    "quarn_Lightmap",        "quarn_LightmapInd",
    "quarn_ProbeVolumeSH",   "quarn_SpecCube0",
    "quarn_SpecCube1",       "quarn_ShadowMask",
};
constexpr int32_t kProgramStageCount = 6;
constexpr int32_t kMatrixColumns = 4;

// A matrix of the instancing struct is recognised only when its name and its byte offset both
// match. The offsets step by 64 bytes, the size of a 4x4 float matrix.
struct InstancedMatrix
{
    const char* name;
    int32_t offset;
    uint32_t flag;
};
constexpr InstancedMatrix kInstancedMatrices[] = {
    {"quarn_ObjectToWorldArray", 0, kInstancingObjectToWorld},
    {"quarn_WorldToObjectArray", 64, kInstancingWorldToObject},
    {"quarn_PreviousMatrixArray", 128, kInstancingPreviousMatrix},
    {"quarn_PreviousMatrixIArray", 192, kInstancingPreviousMatrixInverse},
};

// A variant that has one of these as a loose matrix, outside any buffer, makes its subshader
// incompatible.
bool IsPerDrawMatrix(const core::string& name)
{
    return name == "quarn_ObjectToWorld" || name == "quarn_WorldToObject";
}

// An array element takes four components per row whatever its width, so `columns` matters only
// without an array. A three-component vector gives 1 * 3 = 3, an array of five of them 1 * 5 * 4 =
// 20, and an array of two 4-row matrices 4 * 2 * 4 = 32.
int32_t ElementCount(int32_t rows, int32_t columns, int32_t arraySize)
{
    return arraySize > 0 ? rows * arraySize * 4 : rows * columns;
}

// The working state of one subshader's examination: the last code recorded and its name.
struct SubShaderExamination
{
    BatchCompatibility code = BatchCompatibility::Compatible;
    core::string name;
    // The stage that first bound a per-object texture, kept across the passes of the subshader; -1
    // until one does.
    int32_t perObjectTextureStage = -1;
    bool sawVariant = false;

    // Overwrites what was there, so with several problems the order of the checks decides which
    // code and name survive.
    void Record(BatchCompatibility c, const core::string& n)
    {
        code = c;
        name = n;
    }
};

// Holds references to the form and the layout, so both must outlive it; the form's subshaders and
// variants are written to as well as read.
class Examiner
{
public:
    Examiner(ShaderLabShader& form, ShaderMaterialLayout& layout, const char* shaderName)
        : m_Form(form), m_Layout(layout), m_ShaderName(shaderName != nullptr ? shaderName : "")
    {
    }

    // Emptying the layout first keeps the results of an earlier run out. A bufferSize of -1 means
    // that no per-material buffer has been met yet, which ExaminePerMaterialBuffer tests for.
    void Run()
    {
        m_Layout.materialTextures.clear();
        m_Layout.bufferLayout.clear();
        m_Layout.bufferSize = -1;
        m_Layout.instancingBufferFlags = 0;
        m_Layout.batchCompatible = false;
        m_SeenTextureNames.clear();
        int32_t compatibleCount = 0;
        for (int32_t s = 0; s < m_Form.GetSubShaderCount(); ++s)
            if (ExamineSubShader(m_Form.GetSubShader(s)))
                ++compatibleCount;
        // Members arrive in the order the variants name them, so they can be put in offset order
        // only after the last subshader. Members at the same offset keep the order they were found
        // in.
        std::stable_sort(m_Layout.bufferLayout.begin(), m_Layout.bufferLayout.end(),
                         [](const MaterialBufferMember& a, const MaterialBufferMember& b)
                         { return a.offset < b.offset; });
        // One compatible subshader is enough for the shader's flag; the others keep their own
        // codes.
        m_Layout.batchCompatible = compatibleCount > 0;
    }

private:
    // Returns true only for a compatible subshader. Its per-draw layout is filled only in that
    // case and stays reset otherwise.
    bool ExamineSubShader(SubShader& subShader)
    {
        BuiltinPerRendererValidator checker;
        subShader.m_PerDrawLayout.Reset();
        subShader.m_BatchCompatibility = static_cast<int32_t>(BatchCompatibility::NoPrograms);
        SubShaderExamination state;
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            const ShaderPass& pass = *subShader.GetPass(p);
            for (int32_t stage = 0; stage < kProgramStageCount; ++stage)
            {
                const PassProgram* program = pass.GetProgram(stage);
                if (program == nullptr)
                    continue;
                for (size_t v = 0; v < program->GetVariantCount(); ++v)
                {
                    state.sawVariant = true;
                    ExamineVariant(*program->GetVariant(v), stage, pass, state, checker);
                }
            }
        }
        // The state starts out as Compatible, so a subshader without a single variant has to be
        // marked here or it would pass as compatible.
        if (subShader.GetPassCount() == 0 || !state.sawVariant)
            state.Record(BatchCompatibility::NoPrograms, core::string());
        checker.Finish();
        // Asked after the walk, so the checker's problem replaces one recorded during it. Its
        // status is cast as it stands, which needs its values to share the numbering of
        // BatchCompatibility.
        if (checker.GetStatus() != kPerRendererCompatible)
            state.Record(static_cast<BatchCompatibility>(checker.GetStatus()), checker.GetOffendingName());
        subShader.m_BatchCompatibilityName = state.name;
        if (state.code != BatchCompatibility::Compatible)
        {
            subShader.m_BatchCompatibility = static_cast<int32_t>(state.code);
            return false;
        }
        checker.ExportLayout(subShader.m_PerDrawLayout);
        subShader.m_BatchCompatibility = static_cast<int32_t>(BatchCompatibility::Compatible);
        return true;
    }

    // True for a property of any kind; a form without default properties has none. The overload
    // below also asks for the kind, which lets AddMember tell a wrong kind from a missing
    // property.
    bool IsSheetProperty(int32_t id) const
    {
        return m_Form.m_DefaultProperties != nullptr && m_Form.m_DefaultProperties->HasProperty(id);
    }
    bool IsSheetProperty(int32_t id, ShaderPropertyKind kind) const
    {
        return m_Form.m_DefaultProperties != nullptr && m_Form.m_DefaultProperties->FindPropertyIndex(id, kind) >= 0;
    }

    // Resets the binding table, then goes through textures, buffers and loose parameters in that
    // order. As the last record wins, a property found as a loose parameter replaces, for example,
    // a property found in the wrong buffer.
    void ExamineVariant(SubProgram& variant, int32_t stage, const ShaderPass& pass, SubShaderExamination& state,
                        BuiltinPerRendererValidator& checker)
    {
        SubProgramBindings& bindings = variant.GetBindings();
        bindings.Reset();
        const SubProgramParameters& params = variant.GetParameters();
        for (const SerializedTextureParameter& texture : params.textures)
            ExamineTexture(texture, stage, bindings, state);
        for (const SerializedConstantBuffer& buffer : params.constantBuffers)
            ExamineBuffer(buffer, BindPointOf(params, buffer.name), pass, bindings, state, checker);
        for (const SerializedMatrixParameter& matrix : params.matrices)
            if (IsPerDrawMatrix(matrix.name))
                state.Record(BatchCompatibility::PerDrawValueOutsidePerDrawBuffer, matrix.name);
        ExamineLooseParameters(params.vectors, state);
        ExamineLooseParameters(params.matrices, state);
    }

    // -1 when the program lists no binding for the buffer, the same value an unset bind point has.
    static int32_t BindPointOf(const SubProgramParameters& params, const core::string& name)
    {
        for (const SerializedBufferBinding& binding : params.constantBufferBindings)
            if (binding.name == name)
                return binding.index;
        return -1;
    }

    // Built-in per-object textures go to their fixed slot and never become material textures. Of
    // the rest, only names that are texture properties of the shader are kept.
    void ExamineTexture(const SerializedTextureParameter& texture, int32_t stage, SubProgramBindings& bindings,
                        SubShaderExamination& state)
    {
        const TextureBinding binding{texture.index, texture.samplerIndex};
        const int32_t slot = FindPerObjectTextureSlot(texture.name.c_str());
        if (slot >= 0)
        {
            // The first stage stays the reference: with slot textures in stage 0 and then stage 1,
            // the second is recorded as a problem but its binding is still stored.
            if (state.perObjectTextureStage >= 0 && state.perObjectTextureStage != stage)
                state.Record(BatchCompatibility::PerObjectTexturesInSeveralStages, texture.name);
            if (state.perObjectTextureStage < 0)
                state.perObjectTextureStage = stage;
            // Counts a slot only when it was unbound, so a texture listed twice raises the count
            // once while the later binding replaces the earlier.
            if (bindings.perObjectTextures[slot].bindIndex < 0)
                ++bindings.perObjectTextureCount;
            bindings.perObjectTextures[slot] = binding;
            return;
        }
        const int32_t id = FastPropertyName::ToID(texture.name.c_str());
        if (!IsSheetProperty(id, ShaderPropertyKind::Texture))
            return;
        // The position in m_SeenTextureNames is also the index into m_Layout.materialTextures,
        // because the two lists grow together. Variants refer to a texture by that index, so
        // neither list may be reordered on its own.
        int32_t position = -1;
        for (size_t i = 0; i < m_SeenTextureNames.size(); ++i)
            if (m_SeenTextureNames[i] == id)
                position = static_cast<int32_t>(i);
        if (position < 0)
        {
            if (static_cast<int32_t>(m_SeenTextureNames.size()) >= kMaterialTextureLimit)
            {
                WarnTextureLimitOnce(texture.name);
                return;
            }
            position = static_cast<int32_t>(m_SeenTextureNames.size());
            m_SeenTextureNames.push_back(id);
            m_Layout.materialTextures.push_back(MaterialTextureEntry{id, texture.dim});
        }
        // The table has a fixed size, and a name listed twice takes two entries, so it needs a
        // check besides the one on distinct names.
        if (bindings.materialTextureCount >= kMaterialTextureLimit)
            return WarnTextureLimitOnce(texture.name);
        bindings.materialTextures[bindings.materialTextureCount++] = MaterialTextureBinding{position, binding};
    }

    // Both limits share the flag, so a run gives one warning however many textures are left out.
    void WarnTextureLimitOnce(const core::string& name)
    {
        if (m_WarnedTextureLimit)
            return;
        m_WarnedTextureLimit = true;
        WarningString(Format("Shader '%s' binds more than %d material textures; '%s' and later ones are left out of "
                             "its material layout",
                             m_ShaderName.c_str(), kMaterialTextureLimit, name.c_str())
                          .c_str());
    }

    // The checks are not exclusive: the per-material buffer is also searched for per-draw names,
    // and the per-draw buffer for material properties. A problem found in the later check replaces
    // the earlier one.
    void ExamineBuffer(const SerializedConstantBuffer& buffer, int32_t bindPoint, const ShaderPass& pass,
                       SubProgramBindings& bindings, SubShaderExamination& state, BuiltinPerRendererValidator& checker)
    {
        if (buffer.name == kPerMaterialBufferName)
            ExaminePerMaterialBuffer(buffer, bindPoint, pass, bindings, state);
        else if (const core::string* name = FirstSheetMember(buffer))
            state.Record(BatchCompatibility::PropertyInOtherBuffer, *name);
        if (buffer.name == kPerDrawBufferName)
        {
            // Opens the variant with the checker before its parameters are added; vectors go in
            // first, then matrices, the latter always with four columns.
            checker.BeginVariant(buffer.size);
            for (const SerializedVectorParameter& v : buffer.vectorParams)
                checker.AddParameter(BuiltinPerRendererParameter{FastPropertyName::ToID(v.name.c_str()), v.index,
                                                                 v.type, static_cast<uint8_t>(v.dim)});
            for (const SerializedMatrixParameter& m : buffer.matrixParams)
                checker.AddParameter(BuiltinPerRendererParameter{FastPropertyName::ToID(m.name.c_str()), m.index,
                                                                 m.type, static_cast<uint8_t>(kMatrixColumns)});
            if (bindings.perDrawBindPoint < 0)
                bindings.perDrawBindPoint = bindPoint;
        }
        else
        {
            RecordPerDrawNames(buffer.vectorParams, state);
            RecordPerDrawNames(buffer.matrixParams, state);
        }
        int32_t arraySize = 0;
        const uint32_t flags = GetInstancingBufferFlags(buffer, arraySize);
        // Zero means that this is not the instancing buffer, or that its struct has no vector or
        // matrix members; the variant's instancing fields then stay as they were.
        if (flags == 0)
            return;
        if (bindings.instancedBindPoint < 0)
            bindings.instancedBindPoint = bindPoint;
        bindings.instancedFlags = flags;
        bindings.instancedArraySize = arraySize;
        // Gathers the flags of all variants, so an unknown layout in one of them shows in the
        // shader's flags.
        m_Layout.instancingBufferFlags |= flags;
    }

    // Does not stop at the first hit, so the name kept is the last misplaced one, unlike in
    // ExamineLooseParameters.
    template <class Parameters> static void RecordPerDrawNames(const Parameters& params, SubShaderExamination& state)
    {
        for (const auto& p : params)
            if (IsBuiltinPerRendererName(p.name.c_str()))
                state.Record(BatchCompatibility::PerDrawValueOutsidePerDrawBuffer, p.name);
    }

    // The returned pointer refers to a name inside `buffer` and is good only as long as that
    // buffer is; null when no member is a property.
    const core::string* FirstSheetMember(const SerializedConstantBuffer& buffer) const
    {
        for (const SerializedVectorParameter& v : buffer.vectorParams)
            if (IsSheetProperty(FastPropertyName::ToID(v.name.c_str())))
                return &v.name;
        for (const SerializedMatrixParameter& m : buffer.matrixParams)
            if (IsSheetProperty(FastPropertyName::ToID(m.name.c_str())))
                return &m.name;
        return nullptr;
    }

    // The first size met holds for the whole shader, not just the subshader. If it was 64 and a
    // later variant has 80, that variant is recorded under its pass's name, and its members and
    // bind point are left out.
    void ExaminePerMaterialBuffer(const SerializedConstantBuffer& buffer, int32_t bindPoint, const ShaderPass& pass,
                                  SubProgramBindings& bindings, SubShaderExamination& state)
    {
        if (m_Layout.bufferSize < 0)
            m_Layout.bufferSize = buffer.size;
        if (buffer.size != m_Layout.bufferSize)
            return state.Record(BatchCompatibility::PerMaterialBufferSizesDiffer, pass.m_Name);
        if (bindings.perMaterialBindPoint < 0)
            bindings.perMaterialBindPoint = bindPoint;
        for (const SerializedVectorParameter& v : buffer.vectorParams)
            AddMember(v, v.dim > 1 ? MaterialMemberKind::Vector : MaterialMemberKind::Float, 1, v.dim, state);
        for (const SerializedMatrixParameter& m : buffer.matrixParams)
            AddMember(m, MaterialMemberKind::Matrix, m.rowCount, kMatrixColumns, state);
    }

    // A name already in the layout keeps its first entry. A new one is added even when a problem
    // is recorded for it, so the layout describes the buffer of an incompatible subshader too.
    void AddMember(const SerializedValueParameter& p, MaterialMemberKind kind, int32_t rows, int32_t columns,
                   SubShaderExamination& state)
    {
        const int32_t id = FastPropertyName::ToID(p.name.c_str());
        for (const MaterialBufferMember& member : m_Layout.bufferLayout)
            if (member.nameID == id)
                return;
        if (IsSheetProperty(id))
        {
            // The cast needs MaterialMemberKind and ShaderPropertyKind to number float, vector and
            // matrix alike.
            if (!IsSheetProperty(id, static_cast<ShaderPropertyKind>(kind)))
                state.Record(BatchCompatibility::MemberKindDiffers, p.name);
        }
        else if (p.name != "_PassValue" && p.name != "_ObjectId")
            state.Record(BatchCompatibility::MemberNotAProperty, p.name);
        MaterialBufferMember member;
        member.nameID = id;
        member.kind = kind;
        member.offset = p.index;
        member.elementCount = ElementCount(rows, columns, p.arraySize);
        // A three-component float vector takes 3 * 4 = 12 bytes, a four-component half vector 4 *
        // 2 = 8.
        member.byteSize = member.elementCount * GetMaterialParameterElementSize(p.type);
        member.parameterType = p.type;
        m_Layout.bufferLayout.push_back(member);
    }

    // Stops at the first property found. Vectors are examined before matrices, so a loose property
    // matrix has the last word.
    template <class Parameters> void ExamineLooseParameters(const Parameters& params, SubShaderExamination& state)
    {
        for (const auto& p : params)
            if (IsSheetProperty(FastPropertyName::ToID(p.name.c_str())))
                return state.Record(BatchCompatibility::PropertyAsLooseParameter, p.name);
    }

    ShaderLabShader& m_Form;
    ShaderMaterialLayout& m_Layout;
    core::string m_ShaderName;
    dynamic_array<int32_t> m_SeenTextureNames{kMemTempAlloc};
    bool m_WarnedTextureLimit = false;
};
} // namespace

// The prefix test turns away null and most other names before the exact comparisons; a name that
// merely starts like a slot's name gets -1.
int32_t FindPerObjectTextureSlot(const char* name)
{
    if (name == nullptr || std::strncmp(name, "quarn_", 6) != 0)
        return -1;
    for (int32_t slot = 0; slot < kPerObjectTextureSlotCount; ++slot)
        if (std::strcmp(name, kPerObjectTextureNames[slot]) == 0)
            return slot;
    return -1;
}

// Float, Int and UInt take the default, and so does a value outside the enum: 4 bytes.
int32_t GetMaterialParameterElementSize(int32_t type)
{
    switch (static_cast<MaterialParameterType>(type))
    {
    case MaterialParameterType::Bool:
        return 1;
    case MaterialParameterType::Half:
    case MaterialParameterType::Short:
        return 2;
    default:
        return 4;
    }
}

// An object-to-world matrix at 0 and a world-to-object matrix at 64 give 1 | 2 = 3. With the
// second at 128 instead, its name no longer fits the offset and the result is 0x80000001.
uint32_t GetInstancingBufferFlags(const SerializedConstantBuffer& buffer, int32_t& arraySize)
{
    arraySize = 0;
    if (buffer.name != kInstancingPerDrawBufferName)
        return 0;
    // Any other shape is reported as unknown with `arraySize` left at 0, since there is no single
    // struct to take it from.
    if (buffer.structParams.size() != 1 || !buffer.vectorParams.empty() || !buffer.matrixParams.empty())
        return kInstancingUnknownLayout;
    const SerializedStructParameter& element = buffer.structParams[0];
    arraySize = element.arraySize;
    uint32_t flags = element.vectorMembers.empty() ? 0u : kInstancingUnknownLayout;
    for (const SerializedMatrixParameter& member : element.matrixMembers)
    {
        uint32_t flag = kInstancingUnknownLayout;
        for (const InstancedMatrix& known : kInstancedMatrices)
            if (member.name == known.name && member.index == known.offset)
                flag = known.flag;
        flags |= flag;
    }
    return flags;
}

// The size is that of one array element, and it is given for an unknown layout too as long as the
// buffer holds exactly one struct.
uint32_t GetPerDrawInstancingLayout(const SerializedConstantBuffer& buffer, int32_t& recordSize)
{
    int32_t arraySize = 0;
    const uint32_t flags = GetInstancingBufferFlags(buffer, arraySize);
    recordSize = flags != 0 && buffer.structParams.size() == 1 ? buffer.structParams[0].structSize : 0;
    return flags;
}

void BuildMaterialBufferLayout(ShaderLabShader& form, ShaderMaterialLayout& layout, const char* shaderName)
{
    Examiner(form, layout, shaderName).Run();
}
