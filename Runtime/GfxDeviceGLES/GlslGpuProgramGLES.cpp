/*
 * Turns one GLSL text holding several stages into linked GL programs and feeds them their
 * parameters at draw time. Creation cuts the text into stages, links variant 0, reflects its
 * parameters and sets up the uniform cache, and every later variant copies its bindings from
 * variant 0. For a draw, ApplyParameters first writes values into the cache and the constant
 * buffers, then PrepareForDraw picks the variant for the array size, binds it and uploads from the
 * cache. The variants share that cache, but each has its own locations and commit stamp. They stay
 * sorted by key with variant 0 at the front, which the search and the location lookup both rely
 * on.
 */
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GLSLUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GlslSourcePatchGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

#include <GLES3/gl32.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace GlslGpuProgramGLESCpp
{
using ValueParameter = GpuProgramParams::ValueParameter;

// Indexed by the same number as GlslStageGLES and the stage text arrays, so the order here must
// follow that enum.
constexpr const char* kStageBlockNames[kGlslStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
constexpr const char* kClipDistanceMarker = "HLSLcc_ClipDistances_";
// Must equal the length of the marker text above, because the digits of the mask are read from
// exactly this far behind each match.
constexpr size_t kClipDistanceMarkerLength = 21;
// The first two occurrences of the macro in a stage stay as written; replacement starts at the
// third.
constexpr int32_t kSkippedMacroUses = 2;
constexpr uint32_t kShaderCapsGeometryBit = 0x1000;
constexpr uint32_t kShaderCapsTessellationBit = 0x20000;
// Includes the terminating zero, so a uniform name of more than 1023 characters comes back cut.
constexpr int32_t kNameCapacity = 1024;
// Texture bindings of one parameter application kept on the stack.
constexpr int32_t kTextureBindingsInPlace = 16;

// The vertex attributes bound by name, in binding order, with the engine channel each feeds.
struct AttributeRow
{
    const char* name;
    uint32_t channel;
};
// The row number is not the attribute location: locations are handed out in row order to the names
// that are found, with no gaps. Reordering rows therefore changes the locations of existing
// shaders. Several names may feed one channel, as the four position names do with channel 0.
constexpr AttributeRow kAttributes[] = {
    {"_glesVertex", 0},          {"in_POSITION0", 0},      {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},          {"in_NORMAL0", 1},        {"_glesTANGENT", 2},         {"in_TANGENT0", 2},
    {"_glesColor", 3},           {"in_COLOR0", 3},         {"_glesMultiTexCoord0", 4},  {"in_TEXCOORD0", 4},
    {"_glesMultiTexCoord1", 5},  {"in_TEXCOORD1", 5},      {"_glesMultiTexCoord2", 6},  {"in_TEXCOORD2", 6},
    {"_glesMultiTexCoord3", 7},  {"in_TEXCOORD3", 7},      {"_glesMultiTexCoord4", 8},  {"in_TEXCOORD4", 8},
    {"_glesMultiTexCoord5", 9},  {"in_TEXCOORD5", 9},      {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10},
    {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},     {"_glesBLENDWEIGHTS", 12},   {"in_BLENDWEIGHTS0", 12},
    {"_glesBLENDINDICES", 13},   {"in_BLENDINDICES0", 13},
};
static_assert(sizeof(kAttributes) / sizeof(kAttributes[0]) == 30, "the attribute table has 30 names");

// A failed link has its own value because it is the one result that CompileAndLink may answer with
// a second attempt.
enum class LinkResult : int32_t
{
    Success = 0,
    CompileFailed = 1,
    LinkFailed = 2,
    StageNotSupported = 3,
};

bool Contains(const core::string& text, const char* part)
{
    return text.view().find(part) != std::string_view::npos;
}

// Strips spaces, newlines and tabs from both ends; a text made only of these becomes empty, which
// later code reads as an absent stage.
void Trim(core::string& text)
{
    const std::string_view view = text.view();
    const size_t first = view.find_first_not_of(" \n\t");
    if (first == std::string_view::npos)
    {
        text.clear();
        return;
    }
    const size_t last = view.find_last_not_of(" \n\t");
    // The tail goes first, since erasing the front would shift the index in last. For two spaces,
    // "ab" and a newline, first is 2 and last is 3: erasing from 4 and then the first 2 characters
    // leaves "ab".
    text.erase(last + 1);
    text.erase(0, first);
}

// The macro's replacement: the number left-aligned, padded with spaces to the macro's length.
core::string InstancingReplacement(uint32_t value)
{
    // A 32-bit value has at most 10 digits, so the number fits into the 35 characters. The value
    // 16 becomes "16" followed by 33 spaces.
    core::string text(Format("%u", value).c_str(), kMemShader);
    if (text.size() < GlslGpuProgramGLES::kInstancingMacroLength)
        text.append(GlslGpuProgramGLES::kInstancingMacroLength - text.size(), ' ');
    return text;
}

core::string Substituted(const core::string& text, const dynamic_array<uint32_t>& positions,
                         const core::string& replacement)
{
    core::string result(text, kMemShader);
    // Overwrites in place with a block as long as the macro, so the text neither grows nor shrinks
    // and the remaining positions still point at their macros. The positions must have been taken
    // from this very text, and the replacement must be at least 35 characters long.
    for (uint32_t position : positions)
        std::memcpy(&result[position], replacement.c_str(), GlslGpuProgramGLES::kInstancingMacroLength);
    return result;
}

// Every table name starts with one of these: a name occurs in the text only where its prefix does.
constexpr std::string_view kAttributePrefixes[] = {"_gles", "in_"};
constexpr int32_t kAttributePrefixPlaces = 64;

// Evaluated at compile time, so a new table row whose name lacks a listed prefix stops the build.
constexpr bool EveryAttributeHasAPrefix()
{
    for (const AttributeRow& row : kAttributes)
    {
        bool prefixed = false;
        for (std::string_view prefix : kAttributePrefixes)
            prefixed = prefixed || std::string_view(row.name).starts_with(prefix);
        if (!prefixed)
            return false;
    }
    return true;
}
static_assert(EveryAttributeHasAPrefix(), "a table name without a listed prefix would never be found");

// Where the text holds one of the table's prefixes, found in one pass per prefix; false when there
// are more places than the list holds.
bool FindAttributePrefixes(std::string_view text, uint32_t (&places)[kAttributePrefixPlaces], int32_t& count)
{
    count = 0;
    for (std::string_view prefix : kAttributePrefixes)
    {
        for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1))
        {
            // A prefix counts wherever it occurs, also inside a word such as "main_", so an
            // ordinary text can fill the list. The caller then ignores the partial list and
            // searches the whole text for each name.
            if (count == kAttributePrefixPlaces)
                return false;
            places[count++] = static_cast<uint32_t>(at);
        }
    }
    return true;
}

// Gives the same answer as searching the whole text, provided the places are complete: a name also
// matches at the start of a longer identifier. The places come from find on the same text, so they
// are within its range, and compare shortens the piece it takes near the end.
bool NamedAtAny(std::string_view text, const char* name, const uint32_t* places, int32_t count)
{
    const std::string_view wanted(name);
    for (int32_t i = 0; i < count; ++i)
    {
        if (text.compare(places[i], wanted.size(), wanted) == 0)
            return true;
    }
    return false;
}

// Binds each table name the vertex text mentions at the next attribute index.
void BindAttributeLocations(ApiGLES& api, uint32_t program, const core::string& vertex, uint32_t& channelMask)
{
    const int32_t maxAttributes = api.GetCaps().maxVertexAttribs;
    const std::string_view text = vertex.view();
    uint32_t places[kAttributePrefixPlaces];
    int32_t placeCount = 0;
    const bool placesFit = FindAttributePrefixes(text, places, placeCount);
    // Collected in a local and stored at the end, so leaving early because of too many attributes
    // keeps the caller's channelMask as it was.
    uint32_t mask = 0;
    uint32_t index = 0;
    for (const AttributeRow& row : kAttributes)
    {
        if (placesFit ? !NamedAtAny(text, row.name, places, placeCount) : !Contains(vertex, row.name))
            continue;
        QUARN_FAIL_RETURN_VOID_IF(
            static_cast<int32_t>(index) >= maxAttributes,
            Format("Shader uses too many vertex attributes for this platform (max is %i)", maxAttributes).c_str());
        // GL applies the binding at the next link, so this has to run before LinkProgram.
        api.glBindAttribLocation(program, index, row.name);
        ++index;
        // For a text with only in_POSITION0 and in_TEXCOORD0 the locations are 0 and 1, while the
        // channels are 0 and 4, which makes the mask 0x11.
        mask |= 1u << row.channel;
    }
    channelMask = mask;
}

// One attempt at building the program. A shader name of 0 means that the stage takes no part;
// forceHighPrecision reaches the fragment shader alone.
LinkResult CompileAndLinkOnce(ApiGLES& api, GlslProgramVariantGLES& variant, const core::string* texts,
                              bool forceHighPrecision, uint32_t& channelMask)
{
    const core::string& vertexText = texts[static_cast<int32_t>(GlslStageGLES::Vertex)];
    const core::string& fragmentText = texts[static_cast<int32_t>(GlslStageGLES::Fragment)];
    const core::string& geometryText = texts[static_cast<int32_t>(GlslStageGLES::Geometry)];
    const core::string& hullText = texts[static_cast<int32_t>(GlslStageGLES::Hull)];
    const core::string& domainText = texts[static_cast<int32_t>(GlslStageGLES::Domain)];
    const uint32_t shaderCaps = GetGraphicsCaps().m_ShaderCaps;
    // Both capability checks come before any shader object is created, so these returns have
    // nothing to release.
    if (!geometryText.empty() && (shaderCaps & kShaderCapsGeometryBit) == 0)
        return LinkResult::StageNotSupported;
    // Either tessellation stage alone is enough to require the capability.
    if ((!hullText.empty() || !domainText.empty()) && (shaderCaps & kShaderCapsTessellationBit) == 0)
        return LinkResult::StageNotSupported;

    const GraphicsCapsGLES& caps = api.GetCaps();
    uint32_t vertex = 0;
    uint32_t fragment = 0;
    uint32_t geometry = 0;
    uint32_t hull = 0;
    uint32_t domain = 0;
    if (!vertexText.empty())
    {
        if (!caps.hasVertexTextures && (Contains(vertexText, "texture2D") || Contains(vertexText, "tex2D")))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
            vertex = CompileGlslVertexShader(api, vertexText);
    }
    if (!fragmentText.empty())
        fragment = CompileGlslFragmentShader(api, fragmentText, forceHighPrecision);
    if (!geometryText.empty())
        geometry = CompileGlslStageShader(api, geometryText, GL_GEOMETRY_SHADER);
    if (!hullText.empty())
        hull = CompileGlslStageShader(api, hullText, GL_TESS_CONTROL_SHADER);
    if (!domainText.empty())
        domain = CompileGlslStageShader(api, domainText, GL_TESS_EVALUATION_SHADER);

    bool compiled = true;
    // Goes on after a failure, so the check runs for each shader that was created and not just for
    // the first bad one. Names of 0 are skipped and do not count as failures.
    for (uint32_t* shader : {&vertex, &fragment, &geometry, &hull, &domain})
    {
        if (*shader != 0 && !api.CheckShader(*shader))
        {
            compiled = false;
            *shader = 0;
        }
    }
    LinkResult result = LinkResult::CompileFailed;
    if (compiled)
    {
        uint32_t program = api.CreateProgram(vertex, hull, domain, geometry, fragment);
        BindAttributeLocations(api, program, vertexText, channelMask);
        api.LinkProgram(program);
        // A linked program keeps its executable without its shaders. Detaching matters because GL
        // puts off deleting a shader for as long as it is attached to a program.
        api.DetachShaders(program, vertex, hull, domain, geometry, fragment);
        if (api.CheckProgram(program))
        {
            variant.program = program;
            result = LinkResult::Success;
        }
        else
        {
            variant.program = 0;
            result = LinkResult::LinkFailed;
        }
    }
    // Reached after success as well as after a compile or link failure, since the shader objects
    // are of no use once the link has been tried.
    for (uint32_t* shader : {&vertex, &fragment, &geometry, &hull, &domain})
        api.DeleteShader(*shader);
    return result;
}

bool CompileAndLink(ApiGLES& api, GlslProgramVariantGLES& variant, const core::string* texts, uint32_t& channelMask)
{
    LinkResult result = CompileAndLinkOnce(api, variant, texts, false, channelMask);
    // The second attempt compiles all stages afresh, because the shader objects of the first are
    // already gone. Compile errors and unsupported stages are final.
    if (result == LinkResult::LinkFailed && !api.GetCaps().hasHighpFragment)
        result = CompileAndLinkOnce(api, variant, texts, true, channelMask);
    return result == LinkResult::Success;
}

// GL's geometry input type as the engine's primitive type; -1 when unsupported.
int32_t GeometryInputTopology(int32_t glType)
{
    // The results are the engine's own primitive numbers and not GL's. Adjacency inputs end in the
    // default case, as does the -1 that Create starts its query with, and Create then gives up the
    // program.
    switch (glType)
    {
    case GL_POINTS:
        return 5;
    case GL_LINES:
        return 3;
    case GL_LINE_STRIP:
        return 4;
    case GL_TRIANGLES:
        return 0;
    case GL_TRIANGLE_STRIP:
        return 1;
    default:
        return -1;
    }
}

ApiGLES* CurrentApi()
{
    // Null while there is no device state, so callers that can run without a device have to test
    // the result.
    return gDeviceStateGLES != nullptr ? gDeviceStateGLES->GetApi() : nullptr;
}

const char* ShaderName(const GpuProgramCreationRecord& record)
{
    return record.shaderName != nullptr && record.shaderName[0] != '\0' ? record.shaderName : "<unknown>";
}

// The name GL gives uniform index of the program, as glGetUniformLocation takes it.
core::string UniformName(ApiGLES& api, uint32_t program, int32_t index)
{
    char buffer[kNameCapacity];
    int32_t length = 0;
    int32_t size = 0;
    uint32_t type = 0;
    api.glGetActiveUniform(program, static_cast<uint32_t>(index), kNameCapacity, &length, &size, &type, buffer);
    // The length GL reports leaves out the terminator. If the query fails, length stays 0 and the
    // name is empty, so the untouched buffer is not read.
    return core::string(buffer, static_cast<size_t>(length), kMemTempAlloc);
}
} // namespace GlslGpuProgramGLESCpp

bool CompileAndLinkGlslProgram(ApiGLES& api, GlslProgramVariantGLES& variant, const core::string& vertex,
                               const core::string& fragment, const core::string& geometry, const core::string& hull,
                               const core::string& domain, uint32_t& channelMask)
{
    // The array order must be that of GlslStageGLES, because the stages are picked out of it by
    // enum value.
    const core::string texts[kGlslStageCount] = {vertex, fragment, geometry, hull, domain};
    return GlslGpuProgramGLESCpp::CompileAndLink(api, variant, texts, channelMask);
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* source, size_t length, GpuProgramCreationRecord& record)
{
    m_ProgramType = kProgramTypeGLSL;
    // The elements of a member array are default constructed, so their memory label is set here,
    // before Create adds the first position.
    for (dynamic_array<uint32_t>& positions : m_MacroPositions)
        positions.set_memory_label(kMemShader);
    if (length == 0)
        return;
    // Set ahead of Create, which clears it only at its very end; each early return in there thus
    // leaves the program marked as unsupported.
    m_NotSupported = true;
    Create(source, length, record);
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    DeleteVariants();
}

void GlslGpuProgramGLES::DeleteVariants()
{
    // Without a device the GL names cannot be deleted, but the records are still dropped.
    ApiGLES* api = GlslGpuProgramGLESCpp::CurrentApi();
    // A variant record does not free its GL program when it is destroyed, so the names have to be
    // released here before the array is cleared.
    for (GlslProgramVariantGLES& variant : m_Variants)
    {
        if (api != nullptr && variant.program != 0)
            api->DeleteProgram(variant.program);
    }
    m_Variants.clear();
    // This also drops a pending rebind mark, which shares the word with the index.
    m_CurrentVariant = 0;
}

bool GlslGpuProgramGLES::UsesTessellation() const
{
    return HasStage(GlslStageGLES::Hull) || HasStage(GlslStageGLES::Domain);
}

void GlslGpuProgramGLES::Create(const char* source, size_t length, GpuProgramCreationRecord& record)
{
    using namespace GlslGpuProgramGLESCpp;
    ApiGLES* api = CurrentApi();
    QUARN_FAIL_RETURN_VOID_IF(api == nullptr, "GLSL: no OpenGL ES device to create the program on");
    const GraphicsCapsGLES& caps = api->GetCaps();

    // The stage split: each block out of the previous remainder; the last remainder is common.
    core::string texts[kGlslStageCount];
    core::string remainder(source, length, kMemShader);
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
    {
        core::string next(kMemShader);
        // Each stage is cut from what the previous cut left over, so after the loop the remainder
        // holds only the text outside all stage blocks.
        texts[stage] = ExtractIfdefBlocks(kStageBlockNames[stage], remainder, &next);
        remainder.swap(next);
    }
    for (core::string& text : texts)
    {
        // Decides whether a stage exists. An absent stage yields at most a couple of characters,
        // gets no common text and is trimmed to empty; a lone newline ends up as "". Prefixing
        // without this test would make every stage look present whenever there is common text.
        if (text.size() > 2)
            text.insert(0, remainder);
        Trim(text);
    }

    // The instancing macro: the third and later uses of each stage are recorded.
    bool anyMacro = false;
    // Has to follow the prefixing and trimming above, since both move the text and the recorded
    // offsets must fit its final form.
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
    {
        const std::string_view view = texts[stage].view();
        int32_t uses = 0;
        for (size_t at = view.find(kInstancingMacro); at != std::string_view::npos;
             at = view.find(kInstancingMacro, at + 1))
        {
            // The count before the increment is compared, so with three uses at offsets 100, 200
            // and 300 only 300 is recorded.
            if (uses++ >= kSkippedMacroUses)
                m_MacroPositions[stage].push_back(static_cast<uint32_t>(at));
        }
        // Any use counts here, including the first two that are not replaced, so a stage can need
        // variants and still have no recorded position.
        anyMacro = anyMacro || uses > 0;
    }
    // Without the macro the split texts are compiled as they are.
    core::string substituted[kGlslStageCount];
    const core::string* compiled = texts;
    if (anyMacro)
    {
        // Variant 0 is compiled with caps.adrenoLimitB as its array size but keeps the key 0, so
        // it is the one found for a requested size of 0.
        const core::string replacement = InstancingReplacement(static_cast<uint32_t>(caps.adrenoLimitB));
        for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
        {
            // Kept with the macro still in place, as the template for later variants. A non-empty
            // vertex source is also the sign by which SelectVariant and SetName recognise a
            // program that can grow variants.
            m_StageSources[stage] = texts[stage];
            substituted[stage] = Substituted(texts[stage], m_MacroPositions[stage], replacement);
        }
        compiled = substituted;
    }

    const core::string& vertexText = texts[static_cast<int32_t>(GlslStageGLES::Vertex)];
    // Collects the clip distances named in the vertex text. The number behind each marker is
    // itself a bit mask: markers ending in 1 and 4 give 5. Without the capability the mask stays
    // 0.
    if (caps.hasClipDistance)
    {
        const std::string_view view = vertexText.view();
        for (size_t at = view.find(kClipDistanceMarker); at != std::string_view::npos;
             at = view.find(kClipDistanceMarker, at + kClipDistanceMarkerLength))
            m_ClipDistanceMask |= static_cast<uint32_t>(std::atoi(vertexText.c_str() + at + kClipDistanceMarkerLength));
    }

    uint32_t channelMask = 0xFFFFFFFFu;
    // Placed in the array before compiling, so that DeleteVariants also covers a program that
    // links but is rejected below. The reference holds only until the array grows or is cleared.
    GlslProgramVariantGLES& first = m_Variants.emplace_back();
    bool created = CompileAndLink(*api, first, compiled, channelMask);
    if (created)
    {
        // Must be filled in before UsesTessellation is asked, which happens at the SetProgram call
        // below.
        for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
            m_HasStage[stage] = texts[stage].empty() ? 0 : 1;
        if (HasStage(GlslStageGLES::Hull))
            api->glGetProgramiv(first.program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertexCount);
        if (HasStage(GlslStageGLES::Geometry))
        {
            int32_t inputType = -1;
            api->glGetProgramiv(first.program, GL_GEOMETRY_INPUT_TYPE, &inputType);
            m_GeometryInputTopology = GeometryInputTopology(inputType);
            if (m_GeometryInputTopology < 0)
            {
                ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
                // The program did link at this point; clearing the flag sends it through the same
                // cleanup as a failed build.
                created = false;
            }
        }
    }
    if (!created)
    {
        DeleteVariants();
        PrintConsoleMessage("Note: Creation of internal variant of shader '%s' failed.\n", ShaderName(record));
        return;
    }

    m_ChannelMask = channelMask;
    record.channelMask = channelMask;
    GpuProgramParams* params = CreateGpuProgramParameters(record);
    m_Params = params;
    DeviceStateGLES& state = *gDeviceStateGLES;
    // Bound before reflection because glUniform calls act on the bound program. The clip distance
    // mask is 0 here; binding for a draw passes the collected one.
    state.SetProgram(m_Variants[0].program, UsesTessellation(), static_cast<uint32_t>(m_PatchVertexCount), 0);
    // Later variants look their locations up through the table, so a program that can grow
    // variants keeps one whether or not the request asks for it.
    const bool wantsTable = (record.variantFlags & kUniformIndexTableFlag) != 0 || anyMacro;
    ReflectGlslProgramParameters(*api, m_Variants[0].program, *params, record.propertyNames,
                                 wantsTable ? &m_UniformIndexTable : nullptr);
    // Takes the same value list that ApplyParameters walks later, so it has to come after
    // reflection.
    InitUniformValueCache(m_UniformCache, params->GetDefaultValues().values, m_Variants[0].locations);
    for (int32_t slot = 0; slot < GpuProgramParams::kBuiltinMatrixSlotCount; ++slot)
    {
        const GpuProgramParams::BuiltinMatrixSlot& builtin = params->GetBuiltinMatrixSlot(slot);
        m_Variants[0].builtinLocations[slot] = builtin.index;
        // These pointers lead into the parameter object, which must therefore stay alive and
        // unmoved for as long as the variants are used. A slot without an index gets null.
        m_Variants[0].builtinParams[slot] = builtin.index >= 0 ? &builtin : nullptr;
    }
    for (const GpuProgramParams::ConstantBuffer& buffer : params->GetConstantBuffers())
    {
        // ApplyParameters rebuilds this key from the same two fields to find the buffer again, so
        // both places must form it alike.
        const uint64_t key =
            ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(buffer.size), static_cast<uint32_t>(buffer.nameID));
        state.GetConstantBuffers().FindOrCreate(key, nullptr, 0);
    }
    // Leaves a linked program and its parameters behind, but still marked as unsupported.
    if (params->GetTextureParams().size() > static_cast<size_t>(GetGraphicsCaps().m_MaxTextureUnits))
    {
        PrintConsoleMessage("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                            ShaderName(record));
        return;
    }
    m_NotSupported = false;
}

void GlslGpuProgramGLES::LabelProgram(uint32_t program) const
{
    // An empty name ends here too, so setting one does not remove a label that GL already has.
    ApiGLES* api = GlslGpuProgramGLESCpp::CurrentApi();
    if (api == nullptr || program == 0 || m_DebugName.empty() || !api->GetCaps().hasDebugLabel)
        return;
    const uint32_t identifier = GetObjectLabelIdentifier(api->GetFormatTables(), kObjectLabelProgram);
    if (api->glLabelObjectEXT != nullptr)
        api->glLabelObjectEXT(identifier, program, static_cast<int32_t>(m_DebugName.size()), m_DebugName.c_str());
    else if (api->glObjectLabel != nullptr)
        api->glObjectLabel(identifier, program, static_cast<int32_t>(m_DebugName.size()), m_DebugName.c_str());
}

void GlslGpuProgramGLES::SetName(const char* name)
{
    // LabelProgram reads the name from the member, so the new name is stored first and the
    // existing variants are labelled with it. A program that cannot grow variants then gets its
    // previous name back, as no later variant will need the new one.
    const bool keepsSources = !m_StageSources[static_cast<int32_t>(GlslStageGLES::Vertex)].empty();
    const core::string previous = m_DebugName;
    m_DebugName = core::string(name != nullptr ? name : "", kMemShader);
    for (const GlslProgramVariantGLES& variant : m_Variants)
        LabelProgram(variant.program);
    if (!keepsSources)
        m_DebugName = previous;
}

// Needs at least one variant, because the current index is used unchecked.
void GlslGpuProgramGLES::BindCurrentVariant(uint32_t clipDistanceMask)
{
    if (gDeviceStateGLES == nullptr)
        return;
    gDeviceStateGLES->SetProgram(m_Variants[GetCurrentVariantIndex()].program, UsesTessellation(),
                                 static_cast<uint32_t>(m_PatchVertexCount), clipDistanceMask);
}

// Copies into a freshly linked program what GL keeps per program: locations, block bindings and
// sampler units. The variant must already be the bound program, and variant 0 must still exist,
// since everything is looked up through its uniform names.
void GlslGpuProgramGLES::ResolveVariantLocations(GlslProgramVariantGLES& variant)
{
    using namespace GlslGpuProgramGLESCpp;
    ApiGLES* api = CurrentApi();
    const GlslProgramVariantGLES& first = m_Variants[0];
    const dynamic_array<int32_t>& indices = m_UniformIndexTable.valueUniformIndices;
    // Starts from -1, a location that glUniform calls silently ignore, so a parameter that is not
    // found uploads nothing.
    variant.locations.resize_initialized(first.locations.size(), -1);
    for (size_t i = 0; i < variant.locations.size() && i < indices.size(); ++i)
    {
        // The table holds uniform indices of variant 0. An index is not a location and may differ
        // between programs, so each one is turned into a name and looked up again.
        if (indices[i] >= 0)
            variant.locations[i] =
                api->glGetUniformLocation(variant.program, UniformName(*api, first.program, indices[i]).c_str());
    }
    for (int32_t slot = 0; slot < GpuProgramParams::kBuiltinMatrixSlotCount; ++slot)
    {
        variant.builtinParams[slot] = first.builtinParams[slot];
        variant.builtinLocations[slot] = first.builtinLocations[slot];
        const int32_t index = m_UniformIndexTable.builtinUniformIndices[slot];
        // Only a matrix that is a plain uniform is looked up anew. One with a block key keeps the
        // value copied from variant 0.
        if (first.builtinParams[slot] != nullptr && m_UniformIndexTable.builtinBlockKeys[slot] == 0 && index >= 0)
            variant.builtinLocations[slot] =
                api->glGetUniformLocation(variant.program, UniformName(*api, first.program, index).c_str());
    }
    // Block bindings live in the program object too: each block of the new program takes the
    // binding of variant 0's block of the same name (the two may list their blocks in another order).
    if (api->GetCaps().hasUniformBuffers)
    {
        int32_t blocks = 0;
        api->glGetProgramiv(variant.program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        char name[1024];
        for (int32_t block = 0; block < blocks; ++block)
        {
            int32_t length = 0;
            api->glGetActiveUniformBlockName(variant.program, static_cast<uint32_t>(block), sizeof(name), &length, name);
            const uint32_t reference = api->glGetUniformBlockIndex(first.program, name);
            // A block that variant 0 does not have keeps the binding it got from linking.
            if (reference == GL_INVALID_INDEX)
                continue;
            int32_t binding = 0;
            api->glGetActiveUniformBlockiv(first.program, reference, GL_UNIFORM_BLOCK_BINDING, &binding);
            api->glUniformBlockBinding(variant.program, static_cast<uint32_t>(block), static_cast<uint32_t>(binding));
        }
    }
    // Sampler units live in the program object: the new program takes variant 0's.
    for (int32_t index : m_UniformIndexTable.samplerUniformIndices)
    {
        const core::string name = UniformName(*api, first.program, index);
        int32_t unit = 0;
        // glGetUniformiv wants a location, not an index, hence the way through the name.
        api->glGetUniformiv(first.program, api->glGetUniformLocation(first.program, name.c_str()), &unit);
        // Writes to the bound program whatever program the location came from, which is why
        // SelectVariant binds before it resolves.
        api->glUniform1i(api->glGetUniformLocation(variant.program, name.c_str()), unit);
    }
}

// False means that the current variant stays, whether it already fits, cannot be replaced or
// failed to build.
bool GlslGpuProgramGLES::SelectVariant(uint32_t size)
{
    using namespace GlslGpuProgramGLESCpp;
    if (m_Variants.empty() || m_Variants[GetCurrentVariantIndex()].key == size)
        return false;
    // Finds the first key that is not below the size. With keys 0, 8 and 32 and a size of 16, low
    // becomes 2, which is the place to insert. Any size above 0 lands at 1 or later, so variant 0
    // never moves.
    size_t low = 0;
    size_t high = m_Variants.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Variants[middle].key < size)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < m_Variants.size() && m_Variants[low].key == size)
    {
        // Only the index changes and the rebind bit is kept. Nothing is bound on this path;
        // PrepareForDraw does so because the result is true.
        m_CurrentVariant = (m_CurrentVariant & kRebindBit) | static_cast<uint32_t>(low);
        return true;
    }
    // Without the macro the array size makes no difference to the text, so the current variant
    // serves every size.
    if (m_StageSources[static_cast<int32_t>(GlslStageGLES::Vertex)].empty())
        return false;
    ApiGLES* api = CurrentApi();
    if (api == nullptr)
        return false;

    const core::string replacement = InstancingReplacement(size);
    core::string texts[kGlslStageCount];
    for (int32_t stage = 0; stage < kGlslStageCount; ++stage)
        texts[stage] = Substituted(m_StageSources[stage], m_MacroPositions[stage], replacement);
    GlslProgramVariantGLES made;
    // Not needed: the texts differ from variant 0's only in the replaced numbers, so the same
    // attribute names are found and bound to the same locations.
    uint32_t unusedMask = 0xFFFFFFFFu;
    if (!CompileAndLink(*api, made, texts, unusedMask))
        return false;
    made.key = size;
    // Inserting can move the array and shifts the variants behind low, so references and indices
    // taken earlier no longer hold. The current index is set again right after.
    m_Variants.insert(m_Variants.begin() + low, std::move(made));
    m_CurrentVariant = (m_CurrentVariant & kRebindBit) | static_cast<uint32_t>(low);
    BindCurrentVariant(m_ClipDistanceMask);
    ResolveVariantLocations(m_Variants[low]);
    LabelProgram(m_Variants[low].program);
    return true;
}

bool GlslGpuProgramGLES::PrepareForDraw(uint32_t stamp, const GpuProgramParams&, uint32_t instancingArraySize)
{
    if (m_Variants.empty())
        return false;
    // Most draws keep the variant of the last one.
    const bool changed =
        m_Variants[GetCurrentVariantIndex()].key != instancingArraySize && SelectVariant(instancingArraySize);
    // A mark from MarkForRebind forces the bind even when the variant is the same, and it is
    // cleared once the bind is done.
    if (changed || (m_CurrentVariant & kRebindBit) != 0)
    {
        BindCurrentVariant(m_ClipDistanceMask);
        m_CurrentVariant &= ~kRebindBit;
    }
    // Taken only now, because SelectVariant may have inserted into the array and moved its
    // elements.
    GlslProgramVariantGLES& variant = m_Variants[GetCurrentVariantIndex()];
    ApiGLES* api = GlslGpuProgramGLESCpp::CurrentApi();
    // GL keeps uniform values per program, so the comparison uses this variant's own stamp. If it
    // last drew at stamp 5 and a value changed at 7 while another variant was current, that value
    // is still due here.
    if (api != nullptr && !m_UniformCache.entries.empty())
        CommitUniformValues(*api, m_UniformCache, variant.lastCommitStamp, variant.locations);
    variant.lastCommitStamp = stamp;
    return changed;
}

namespace GlslGpuProgramGLESCpp
{
// Each texture against the sampler of its slot: a multisampled texture on an ordinary sampler, or the
// reverse, binds the default texture of the dimension instead.
void MatchTexturesToSamplers(const GpuProgramParams& params, GfxTextureBinding* bindings, uint32_t count)
{
    // Works on the caller's copy of the bindings and changes nothing but their texture; the
    // sampler and dimension stay as they came.
    const dynamic_array<GpuProgramParams::TextureParameter>& samplers = params.GetTextureParams();
    for (uint32_t i = 0; i < count; ++i)
    {
        GfxTextureBinding& binding = bindings[i];
        // An empty binding's sampler bytes carry no value: it is passed on as it is.
        if (IsEmptyTextureBinding(binding))
            continue;
        const GpuProgramParams::TextureParameter* sampler = nullptr;
        for (const GpuProgramParams::TextureParameter& candidate : samplers)
            if (candidate.index == binding.nameIndex)
            {
                sampler = &candidate;
                break;
            }
        // A binding whose name index the parameters do not list is passed on unchanged.
        if (sampler == nullptr)
            continue;
        // An ID past the map's range is reported where it is bound.
        const TextureRecordGLES* record = binding.texture.IsValid() && TextureIdMapGLES::IsKept(binding.texture)
                                              ? TextureIdMapGLES::Find(binding.texture)
                                              : nullptr;
        // A texture without a record counts as not multisampled.
        const bool multisampled = record != nullptr && (record->target == GL_TEXTURE_2D_MULTISAMPLE ||
                                                        record->target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY);
        ShaderTextureSamplerBinding checked;
        CheckTextureSamplerMatch(binding.texture, multisampled, binding.samplerIndex, binding.dimension,
                                 sampler->option != 0, checked);
        binding.texture = checked.texture;
    }
}
} // namespace GlslGpuProgramGLESCpp

// Reads the buffer strictly in order: the plain values, the values of each constant buffer in list
// order, a 4-byte texture count, then the texture records. Sections carry no markers, so the
// parameters must be the ones the buffer was written from.
void GlslGpuProgramGLES::ApplyParameters(uint32_t stamp, const GpuProgramParams& params, const uint8_t* buffer,
                                         size_t size, bool bindConstantBuffers, GfxDevice* textureDevice)
{
    if (m_Variants.empty() || gDeviceStateGLES == nullptr)
        return;
    ConstantBufferSetGLES& constantBuffers = gDeviceStateGLES->GetConstantBuffers();
    const uint8_t* end = buffer + size;
    UniformWriterGLES writer;
    // Raw pointers into the cache, which must not be resized while the writer is in use.
    writer.entries = m_UniformCache.entries.data();
    writer.values = m_UniformCache.values.data();
    writer.constantBuffers = &constantBuffers;
    writer.stamp = stamp;
    const uint8_t* position = ApplyValueRecords(writer, params.GetDefaultValues().values, buffer, end);
    for (const GpuProgramParams::ConstantBuffer& block : params.GetConstantBuffers())
    {
        // A null position means that the previous section could not be read, so the start of this
        // one is unknown. The check after the loop covers the last section.
        if (position == nullptr)
            return;
        const uint64_t key =
            ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(block.size), static_cast<uint32_t>(block.nameID));
        const uint32_t found = constantBuffers.Find(key);
        const int32_t index = found == ConstantBufferSetGLES::kNotFound ? -1 : static_cast<int32_t>(found);
        if (bindConstantBuffers)
            constantBuffers.SetBinding(index, block.binding);
        writer.constantBuffer = index;
        // The records are walked even when no buffer was found, because the next section begins
        // right behind them.
        position = ApplyValueRecords(writer, block.valueList.values, position, end);
    }
    QUARN_FAIL_RETURN_VOID_IF(position == nullptr || end - position < 4,
                              "GLSL: the parameter buffer ends before its texture section");
    uint32_t textureCount = 0;
    // Copied out because the position inside the byte buffer need not be aligned for a 32-bit
    // read.
    std::memcpy(&textureCount, position, sizeof(textureCount));
    position += 4;
    // Divides the bytes left instead of multiplying the count, so a huge count cannot overflow and
    // slip past the check.
    QUARN_FAIL_RETURN_VOID_IF(static_cast<size_t>(end - position) / sizeof(GfxTextureBinding) < textureCount,
                              "GLSL: the parameter buffer ends inside its texture section");
    if (textureCount != 0 && textureDevice != nullptr)
    {
        // The records are copied out of the byte buffer for alignment; a few stay on the stack.
        GfxTextureBinding inPlace[GlslGpuProgramGLESCpp::kTextureBindingsInPlace];
        dynamic_array<GfxTextureBinding> bindings(kMemTempAlloc);
        bindings.wrap_external(inPlace, inPlace + GlslGpuProgramGLESCpp::kTextureBindingsInPlace);
        bindings.resize_uninitialized(textureCount);
        std::memcpy(static_cast<void*>(bindings.data()), position, textureCount * sizeof(GfxTextureBinding));
        GlslGpuProgramGLESCpp::MatchTexturesToSamplers(params, bindings.data(), textureCount);
        textureDevice->SetTextures(ShaderStage::Fragment, static_cast<int32_t>(textureCount), bindings.data());
    }
}

// The program type is ignored. The data needs no terminating zero, since its length goes along. An
// object is returned even when the build fails, so the caller has to ask it whether it is
// supported.
GpuProgram* CreateGlslGpuProgramGLES(int32_t, const dynamic_array<uint8_t>& programData,
                                     GpuProgramCreationRecord& record)
{
    return QUARN_NEW_ARGS(GlslGpuProgramGLES, kMemShader, reinterpret_cast<const char*>(programData.data()),
                          programData.size(), record);
}
