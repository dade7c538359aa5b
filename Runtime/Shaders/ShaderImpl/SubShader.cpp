/*
 * Keeps a subshader's passes and derives from their tags which render paths it serves, where each
 * LightMode's pass is and which queue it asks for. RemoveUnsupportedPasses stores the LightMode
 * index and flags in each pass it checks, and ComputePassTypeFlags reads them, so the support
 * check has to run first. The LightMode table and the shadow-caster index hold positions in the
 * pass list, so they go stale whenever a pass is removed and must be rebuilt. The subshader owns
 * one reference per listed pass and gives it up on removal or destruction.
 */
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
struct QueueName
{
    const char* name;
    int32_t value;
};
// The names are in upper case because ParseQueueTag converts its text to upper case before
// comparing.
constexpr QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the end of the shorter string, so this holds only if both ended together:
    // "abc" against "ABCD" compares the terminator with 'D' and fails.
    return *a == *b;
}

// A pass without a LightMode tag counts as Always here, whereas BuildLightModeTable files the same
// pass under SRPDefaultUnlit.
int32_t LightModeIndexOf(const ShaderPass& pass)
{
    const int32_t value = pass.FindTag(shadertag::LightMode.id);
    if (value == 0)
        return static_cast<int32_t>(ShaderPassType::Always);
    return FindPassTypeOfLightMode(ShaderTag(value));
}
} // namespace

bool ParseQueueTag(const char* text, int32_t& queue)
{
    core::string upper(text != nullptr ? text : "");
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const QueueName& row : kQueueNames)
    {
        const size_t length = std::strlen(row.name);
        if (upper.compare(0, length, row.name) != 0 || upper.size() < length)
            continue;
        if (upper.size() == length)
        {
            queue = row.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        // strtol accepts leading spaces and a sign, so "Transparent+10" gives 3000 + 10 = 3010 and
        // "overlay -5" gives 4000 - 5 = 3995. Text after the digits is ignored.
        const long offset = std::strtol(rest, &end, 10);
        // No digits followed the name, as in "GeometryLast", so this row does not match and
        // `queue` stays untouched.
        if (end == rest)
            continue;
        queue = row.value + static_cast<int32_t>(offset);
        return true;
    }
    return false;
}

// Several LightModes of one render path share a bit, so RemoveUnsupportedPasses can drop a path as
// a whole. ForwardBase and ForwardAdd both give bit 2, for example.
int32_t GetPassTypeBitOfLightMode(int32_t lightModeIndex)
{
    switch (static_cast<ShaderPassType>(lightModeIndex))
    {
    case ShaderPassType::Vertex: return 0;
    case ShaderPassType::VertexLM:
    case ShaderPassType::VertexLMRGBM: return 1;
    case ShaderPassType::ForwardBase:
    case ShaderPassType::ForwardAdd: return 2;
    case ShaderPassType::PrepassBase:
    case ShaderPassType::PrepassFinal: return 3;
    case ShaderPassType::Deferred: return 4;
    case ShaderPassType::MotionVectors: return 5;
    default: return -1;
    }
}

SubShader::~SubShader()
{
    for (ShaderPass* pass : m_Passes)
        pass->Release();
}

// No AddRef is made, as the caller's reference is taken over. m_PassCount must follow the list's
// size because the loops and GetPassCount rely on it.
void SubShader::AddPass(ShaderPass* pass)
{
    m_Passes.push_back(pass);
    m_PassCount = static_cast<int32_t>(m_Passes.size());
}

int32_t SubShader::FindTag(int32_t name) const
{
    const auto it = m_Tags.find(name);
    return it != m_Tags.end() ? it->second : 0;
}

// Later passes move down by one, so a loop that removes at `index` must look at the same index
// again instead of advancing.
void SubShader::RemovePassAt(int32_t index)
{
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + index);
    m_PassCount = static_cast<int32_t>(m_Passes.size());
}

// Maps LightMode tag id minus one to the first pass with that id, or -1. Ids 3, 5, 3 give a table
// of five entries: -1, -1, 0, -1, 1. With no positive id the table stays empty, so readers must
// check its size before indexing.
void SubShader::BuildLightModeTable()
{
    m_LightModePasses.clear();
    const int32_t unlit = GetPassTypeTag(static_cast<int32_t>(ShaderPassType::SRPDefaultUnlit)).id;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    int32_t length = 0;
    for (const ShaderPass* pass : m_Passes)
    {
        const int32_t value = pass->FindTag(shadertag::LightMode.id);
        const int32_t id = value != 0 ? value : unlit;
        ids.push_back(id);
        length = std::max(length, id);
    }
    if (length <= 0)
        return;
    m_LightModePasses.assign(static_cast<size_t>(length), int16_t(-1));
    // Going backwards lets an earlier pass overwrite a later one with the same id, which leaves
    // the first pass in the table.
    for (int32_t i = m_PassCount - 1; i >= 0; --i)
    {
        if (ids[i] < 1)
        {
            WarningString(Format("Pass '%s' has unknown LightMode\n", m_Passes[i]->m_Name.c_str()).c_str());
            continue;
        }
        m_LightModePasses[ids[i] - 1] = static_cast<int16_t>(i);
    }
}

// The caller has to release each pass appended to `out`; entries already there are kept.
void SubShader::CollectPassesByName(const char* name, dynamic_array<ShaderPass*>& out) const
{
    for (ShaderPass* pass : m_Passes)
    {
        if (!EqualsIgnoringCase(pass->m_Name.c_str(), name))
            continue;
        pass->AddRef();
        out.push_back(pass);
    }
}

// The passes are shared, not cloned, so changing a pass through one subshader shows in the other.
// The pass-type mask, the forward flags and the queue tag keep their defaults until
// ComputePassTypeFlags runs on the copy.
SubShader* SubShader::Copy() const
{
    SubShader* copy = QUARN_NEW(SubShader, kMemShader);
    for (ShaderPass* pass : m_Passes)
    {
        // The copy's destructor releases each pass, so it needs references of its own.
        pass->AddRef();
        copy->m_Passes.push_back(pass);
    }
    copy->m_LightModePasses = m_LightModePasses;
    copy->m_PassCount = m_PassCount;
    copy->m_Tags = m_Tags;
    copy->m_LOD = m_LOD;
    copy->m_BatchCompatibility = m_BatchCompatibility;
    copy->m_BatchCompatibilityName = m_BatchCompatibilityName;
    copy->m_PerDrawLayout = m_PerDrawLayout;
    copy->m_CastsShadows = m_CastsShadows;
    copy->m_ShadowCasterPassIndex = m_ShadowCasterPassIndex;
    return copy;
}

void SubShader::ComputePassTypeFlags(const Shader* shader)
{
    m_PassTypeMask = 0;
    m_ForwardAddShadows = false;
    m_UsesLitPasses = false;
    bool hasAlways = false;
    for (const ShaderPass* pass : m_Passes)
    {
        const int32_t index = pass->m_LightModeIndex;
        const int32_t bit = GetPassTypeBitOfLightMode(index);
        if (bit >= 0)
            m_PassTypeMask |= 1u << bit;
        // 13 is bits 0, 2 and 3: the Vertex, forward and prepass types. Deferred and motion vector
        // passes alone do not set the flag.
        m_UsesLitPasses = m_UsesLitPasses || (m_PassTypeMask & 13u) != 0;
        switch (static_cast<ShaderPassType>(index))
        {
        case ShaderPassType::Always: hasAlways = true; break;
        case ShaderPassType::ForwardBase:
            if ((pass->m_PassFlags & kShaderPassFlagOnlyDirectional) != 0)
                m_ForwardBaseOnlyDirectional = true;
            break;
        case ShaderPassType::ForwardAdd:
        {
            m_HasForwardAdd = true;
            bool shadows = pass->m_Tags.count(shadertag::ShadowSupport.id) != 0;
            // The tag is enough by itself; otherwise the six program slots are searched until one
            // has shadow variants.
            for (int32_t slot = 0; slot < 6 && !shadows; ++slot)
                shadows = pass->GetProgram(slot) != nullptr && pass->GetProgram(slot)->HasShadowVariants();
            m_ForwardAddShadows = m_ForwardAddShadows || shadows;
            break;
        }
        default: break;
        }
    }
    // A subshader with only Always passes, or Always beside types without a bit, is given bits 0
    // and 2 (Vertex and forward). This happens after the loop, so m_UsesLitPasses stays false for
    // it.
    if (m_PassTypeMask == 0 && hasAlways)
        m_PassTypeMask = 5;
    m_ShadowCasterPassIndex = -1;
    for (int32_t i = 0; i < m_PassCount; ++i)
    {
        if (m_Passes[i]->FindTag(shadertag::LightMode.id) == shadertag::ShadowCaster.id)
        {
            m_ShadowCasterPassIndex = i;
            break;
        }
    }
    if (!m_Tags.empty() && FindTag(shadertag::ForceNoShadowCasting.id) == shadertag::True.id)
        m_CastsShadows = false;
    m_QueueTag = -1;
    const int32_t queue = FindTag(shadertag::Queue.id);
    // ParseQueueTag leaves its output alone on failure, so an unknown queue name is logged and
    // m_QueueTag remains -1, as with no tag.
    if (queue != 0 && !ParseQueueTag(ShaderTag::GetName(queue).c_str(), m_QueueTag))
    {
        LogWithMode(kModeError,
                    Format("Shader %s uses undefined Queue: '%s'", shader != nullptr ? shader->GetName() : "Unknown",
                           ShaderTag::GetName(queue).c_str())
                        .c_str(),
                    "Runtime/Shaders/ShaderImpl/SubShader", 0, shader != nullptr ? shader->GetInstanceID() : 0);
    }
}

// Works in two sweeps: the first removes passes the device cannot run and records their types, the
// second removes the remaining passes of those types. An unsupported pass that has no LightMode or
// belongs to the Vertex family rejects the subshader at once, without the console message and with
// earlier removals left in place.
bool SubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    bool supported = m_PassCount > 0;
    if (supported)
    {
        uint32_t removedTypes = 0;
        uint32_t removedIndices = 0;
        bool removed = false;
        for (int32_t i = 0; i < m_PassCount;)
        {
            ShaderPass* pass = m_Passes[i];
            // Both values are stored before the support test, so they are set on the kept passes
            // too; the second sweep and ComputePassTypeFlags read them.
            pass->m_LightModeIndex = LightModeIndexOf(*pass);
            const int32_t require = pass->FindTag(shadertag::RequireOptions.id);
            const int32_t flags = pass->FindTag(shadertag::PassFlags.id);
            pass->m_PassFlags =
                ComputeShaderPassFlags(require != 0 ? ShaderTag::GetName(require).c_str() : nullptr,
                                       flags != 0 ? ShaderTag::GetName(flags).c_str() : nullptr);
            if (pass->IsSupported(shaderName, GetGraphicsCaps()))
            {
                ++i;
                continue;
            }
            const int32_t lightMode = pass->FindTag(shadertag::LightMode.id);
            if (pass->m_Tags.empty() || lightMode == 0 || lightMode == shadertag::Vertex.id ||
                lightMode == shadertag::VertexLM.id || lightMode == shadertag::VertexLMRGBM.id)
                return false;
            const int32_t bit = GetPassTypeBitOfLightMode(pass->m_LightModeIndex);
            if (bit >= 0)
                removedTypes |= 1u << bit;
            removedIndices |= 1u << pass->m_LightModeIndex;
            RemovePassAt(i);
            removed = true;
        }
        if (removed && m_PassCount > 0)
        {
            for (int32_t i = 0; i < m_PassCount;)
            {
                const int32_t index = m_Passes[i]->m_LightModeIndex;
                const int32_t bit = GetPassTypeBitOfLightMode(index);
                // A path missing one of its passes is dropped entirely: an unsupported ForwardAdd
                // sets bit 2, which removes a supported ForwardBase as well. Types without a bit
                // are matched by their exact index.
                if ((bit >= 0 && (removedTypes & (1u << bit)) != 0) || (removedIndices & (1u << index)) != 0)
                    RemovePassAt(i);
                else
                    ++i;
            }
        }
        // Removals shifted the positions, so the table is rebuilt before the shadow caster is
        // looked up in it.
        if (removed)
        {
            BuildLightModeTable();
            const int32_t caster = shadertag::ShadowCaster.id;
            m_ShadowCasterPassIndex = caster >= 1 && caster <= static_cast<int32_t>(m_LightModePasses.size())
                                          ? m_LightModePasses[caster - 1]
                                          : -1;
        }
        if (m_PassCount >= 2)
            return true;
        if (m_PassCount == 1)
        {
            // A lone Grab pass does not make the subshader usable, so it is removed and the
            // subshader is reported as unsupported.
            if (m_Passes[0]->m_Kind != ShaderPassKind::Grab)
                return true;
            RemovePassAt(0);
        }
        supported = false;
    }
    PrintConsoleMessage("WARNING: Shader ");
    PrintConsoleMessage("Unsupported: '%s' - All passes removed\n", shaderName);
    PrintConsoleMessage("WARNING: Shader ");
    PrintConsoleMessage("Did you use #pragma only_renderers and omit this platform?\n");
    return supported;
}
