/*
 * Checks that all variants of a sub-shader place the per-renderer values alike in their constant
 * buffer, and derives one offset and size per group. For each variant the validator needs
 * BeginVariant, which sizes the byte map on first use, then AddParameter for its parameters. The
 * claims of all variants collect in that one map. Finish, after the last variant, works out the
 * group blocks from it, and ExportLayout copies them out.
 */
#include "Runtime/Shaders/ShaderImpl/BuiltinPerRendererConstants.h"

#include "Runtime/Shaders/FastPropertyName.h"

#include <strings.h>

namespace
{
constexpr uint8_t kUnclaimed = 0xFF;
constexpr int32_t kFullRowBytes = 16;
constexpr int32_t kHalfRowBytes = 8;

// Order and row counts are layout data, since Finish adds them up to place a block. In full
// precision these entries lie at 0, 64, 128 and 144 of a 160-byte block.
constexpr BuiltinPerRendererEntry kTransform[] = {
    {"quarn_ObjectToWorld", 4, false},
    {"quarn_WorldToObject", 4, false},
    {"quarn_LODFade", 1, false},
    {"quarn_WorldTransformParams", 1, true},
};
constexpr BuiltinPerRendererEntry kRenderingLayer[] = {{"quarn_RenderingLayer", 1, false}};
constexpr BuiltinPerRendererEntry kLightmap[] = {{"quarn_LightmapST", 1, false}, {"quarn_DynamicLightmapST", 1, false}};
constexpr BuiltinPerRendererEntry kSphericalHarmonics[] = {
    {"quarn_SHAr", 1, true}, {"quarn_SHAg", 1, true}, {"quarn_SHAb", 1, true}, {"quarn_SHBr", 1, true},
    {"quarn_SHBg", 1, true}, {"quarn_SHBb", 1, true}, {"quarn_SHC", 1, true},
};
constexpr BuiltinPerRendererEntry kProbeVolume[] = {
    {"quarn_ProbeVolumeParams", 1, false},
    {"quarn_ProbeVolumeWorldToObject", 4, false},
    {"quarn_ProbeVolumeSizeInv", 1, false},
    {"quarn_ProbeVolumeMin", 1, false},
};
constexpr BuiltinPerRendererEntry kProbeOcclusion[] = {{"quarn_ProbesOcclusion", 1, false}};
constexpr BuiltinPerRendererEntry kMotionVectors[] = {
    {"quarn_MatrixPreviousM", 4, false},
    {"quarn_MatrixPreviousMI", 4, false},
    {"quarn_MotionVectorsParams", 1, false},
};
constexpr BuiltinPerRendererEntry kReflectionProbe0[] = {{"quarn_SpecCube0_HDR", 1, true}};
constexpr BuiltinPerRendererEntry kReflectionProbe1[] = {{"quarn_SpecCube1_HDR", 1, true}};
constexpr BuiltinPerRendererEntry kLights[] = {{"quarn_LightData", 1, true}, {"quarn_LightIndices", 2, true}};

template <size_t N> constexpr BuiltinPerRendererGroup Group(const BuiltinPerRendererEntry (&entries)[N])
{
    return BuiltinPerRendererGroup{entries, static_cast<int32_t>(N)};
}
// A group's position here is its number everywhere: its bit in the mask, its index in the offset
// and size arrays, and the first byte of a claim.
constexpr BuiltinPerRendererGroup kGroups[kBuiltinPerRendererGroupCount] = {
    Group(kTransform),    Group(kRenderingLayer), Group(kLightmap),          Group(kSphericalHarmonics),
    Group(kProbeVolume),  Group(kProbeOcclusion), Group(kMotionVectors),     Group(kReflectionProbe0),
    Group(kReflectionProbe1), Group(kLights),
};
} // namespace

const BuiltinPerRendererGroup& GetBuiltinPerRendererGroup(int32_t group)
{
    return kGroups[group];
}

bool FindBuiltinPerRendererEntry(const char* name, int32_t& group, int32_t& entry)
{
    if (name == nullptr)
        return false;
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        for (int32_t e = 0; e < kGroups[g].entryCount; ++e)
        {
            if (strcasecmp(kGroups[g].entries[e].name, name) == 0)
            {
                group = g;
                entry = e;
                return true;
            }
        }
    }
    return false;
}

bool IsBuiltinPerRendererName(const char* name)
{
    int32_t group = 0;
    int32_t entry = 0;
    return FindBuiltinPerRendererEntry(name, group, entry);
}

// An offset of -1 marks an absent group. A buffer size of -1 marks a layout not yet filled, as an
// exported size is 0 or more.
void BuiltinPerRendererLayout::Reset()
{
    groupMask = 0;
    bufferSize = -1;
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        groupOffsets[g] = -1;
        groupSizes[g] = 0;
    }
    usesHalf = false;
}

BuiltinPerRendererValidator::BuiltinPerRendererValidator()
{
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        m_GroupOffsets[g] = -1;
        m_GroupSizes[g] = 0;
    }
}

void BuiltinPerRendererValidator::Fail(int32_t status, const char* name)
{
    m_Status = status;
    m_Name = name != nullptr ? name : "";
}

void BuiltinPerRendererValidator::BeginVariant(int32_t bufferSize)
{
    // Zero means that no variant with a buffer has come yet; the first positive size is the one
    // later variants must match. Sizes 0, 160, 160 pass, and a 176 or 0 after them fails.
    if (m_BufferSize == 0)
    {
        m_BufferSize = bufferSize > 0 ? bufferSize : 0;
        m_ByteMap.assign(static_cast<size_t>(m_BufferSize) * 2, kUnclaimed);
    }
    else if (bufferSize != m_BufferSize)
        Fail(kPerRendererSizesDiffer, "");
}

void BuiltinPerRendererValidator::AddParameter(const BuiltinPerRendererParameter& p)
{
    if (m_Status != kPerRendererCompatible)
        return;
    const char* name = FastPropertyName::GetName(p.nameID);
    // Type and column count are tested before the name is looked up, so a parameter outside the
    // tables can fail here too.
    if (p.type != kBuiltinPerRendererFloat && p.type != kBuiltinPerRendererHalf)
        return Fail(kPerRendererWrongType, name);
    if (p.dim <= 2)
        return Fail(kPerRendererTooFewColumns, name);
    int32_t group = 0;
    int32_t entryIndex = 0;
    if (!FindBuiltinPerRendererEntry(name, group, entryIndex))
        return;
    const BuiltinPerRendererEntry& entry = kGroups[group].entries[entryIndex];
    const bool half = p.type == kBuiltinPerRendererHalf;
    // Only entries that may be half are counted, so a full-precision matrix beside half-precision
    // harmonics is not a mix.
    if (entry.halfCapable)
    {
        if (half)
            ++m_HalfCount;
        else
            ++m_FullCount;
    }
    else if (half)
        return Fail(kPerRendererHalfNotAllowed, name);
    if (p.offset < 0 || p.offset % (half ? kHalfRowBytes : kFullRowBytes) != 0)
        return Fail(half ? kPerRendererHalfMisaligned : kPerRendererFullMisaligned, name);
    // Summed in 64 bits, as an offset near the int32_t limit would overflow.
    const int64_t end = int64_t(p.offset) + int64_t(entry.rows) * (half ? kHalfRowBytes : kFullRowBytes);
    if (end > m_BufferSize)
        return Fail(kPerRendererPastBufferEnd, name);
    for (int32_t b = p.offset; b < end; ++b)
    {
        uint8_t* claim = &m_ByteMap[size_t(b) * 2];
        // The same group may claim a byte again, as when the next variant declares the same entry;
        // the first claim stays.
        if (claim[0] == kUnclaimed)
        {
            claim[0] = static_cast<uint8_t>(group);
            claim[1] = static_cast<uint8_t>(entryIndex);
        }
        else if (claim[0] != group)
            return Fail(kPerRendererGroupsOverlap, name);
    }
}

void BuiltinPerRendererValidator::Finish()
{
    if (m_HalfCount >= 1 && m_FullCount >= 1)
        return Fail(kPerRendererPrecisionsMixed, kPerDrawBufferName);
    const bool halfRows = m_HalfCount >= 1;
    // With half rows the transform group takes 152 bytes instead of 160, because only
    // quarn_WorldTransformParams shrinks.
    auto entryBytes = [halfRows](const BuiltinPerRendererEntry& e) {
        return e.rows * (halfRows && e.halfCapable ? kHalfRowBytes : kFullRowBytes);
    };
    for (int32_t b = 0; b < m_BufferSize; ++b)
    {
        const uint8_t group = m_ByteMap[size_t(b) * 2];
        // The scan goes upwards, so a group is placed by its lowest claimed byte and its later
        // bytes are skipped.
        if (group == kUnclaimed || m_GroupOffsets[group] != -1)
            continue;
        const uint8_t entryIndex = m_ByteMap[size_t(b) * 2 + 1];
        const BuiltinPerRendererGroup& g = kGroups[group];
        int32_t size = 0;
        int32_t entryOffset = 0;
        // Finds how far into the block the declared entry lies. If quarn_LODFade alone is
        // declared, at 144, the two matrices before it take 128 bytes, so the block runs from 16
        // to 176.
        for (int32_t e = 0; e < g.entryCount; ++e)
        {
            if (e == entryIndex)
                entryOffset = size;
            size += entryBytes(g.entries[e]);
        }
        const int32_t start = b - entryOffset;
        // The block also covers undeclared entries, so it can leave the buffer although each
        // parameter fits: quarn_WorldToObject at 0 gives a start of -64.
        if (start < 0 || start + size > m_BufferSize)
            return Fail(kPerRendererGroupsOverlap, kPerDrawBufferName);
        // Another group may have claimed bytes that belong to an undeclared entry of this one.
        for (int32_t c = start; c < start + size; ++c)
        {
            const uint8_t owner = m_ByteMap[size_t(c) * 2];
            if (owner != kUnclaimed && owner != group)
                return Fail(kPerRendererGroupsOverlap, kPerDrawBufferName);
        }
        m_GroupMask |= 1u << group;
        m_GroupOffsets[group] = start;
        m_GroupSizes[group] = size;
    }
}

void BuiltinPerRendererValidator::ExportLayout(BuiltinPerRendererLayout& layout) const
{
    layout.groupMask = m_GroupMask;
    layout.bufferSize = m_BufferSize;
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        layout.groupOffsets[g] = m_GroupOffsets[g];
        layout.groupSizes[g] = m_GroupSizes[g];
    }
    layout.usesHalf = m_HalfCount > 0;
}
