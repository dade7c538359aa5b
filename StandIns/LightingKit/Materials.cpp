/*
 * Fills a system's albedo and emissive buffers from textures and lays per-texel dynamic emission
 * over the emissive one. Dynamic state lives in the material workspace, behind its header and
 * cluster materials, while the instance of each texel comes from the material data's GUID block; a
 * workspace is used only with data of the same texel count. An instance is first marked dynamic,
 * then given a colour, and UpdateEmissiveBuffer has to run after that for the colour to reach the
 * buffer. ReadTexelMaterials finally unpacks both buffers into plain float RGB.
 */
#include "StandIns/LightingKit/Materials.h"

#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// One record for each instance texel, overlaid on raw workspace bytes through DynamicTexels, so
// field order and size are part of the workspace layout.
struct DynamicTexel
{
    float emission[3];
    float dynamic; // 1 once its instance was made dynamic
};
static_assert(sizeof(DynamicTexel) == kDynamicTexelBytes);
constexpr size_t kChannels = 4;
constexpr float kByteScale = 255.0f;

// The kit sits below the engine's math library, so it converts its half floats itself: IEEE binary16,
// rounding to nearest on the way down, overflow to infinity, subnormals flushed to zero.
float HalfBitsToFloat(uint16_t half)
{
    const int32_t exponent = (half >> 10) & 0x1F;
    const float mantissa = static_cast<float>(half & 0x3FF);
    const float sign = (half & 0x8000u) != 0 ? -1.0f : 1.0f;
    // Exponent 0 has no implied leading one, so the mantissa counts steps of 2^-24: 0x0001 gives
    // 2^-24, and a zero mantissa gives a signed zero.
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    if (exponent == 0x1F)
        return mantissa == 0.0f ? sign * INFINITY : NAN;
    // The 25 is the exponent bias of 15 plus the 10 mantissa bits held as an integer: 0x3C00 has
    // exponent 15 and mantissa 0, so 1024 * 2^-10 = 1.
    return sign * std::ldexp(1024.0f + mantissa, exponent - 25);
}

uint16_t FloatToHalfBits(float value)
{
    const uint16_t sign = std::signbit(value) ? 0x8000u : 0u;
    const float magnitude = std::fabs(value);
    if (std::isnan(value))
        return 0x7E00u;
    // 2^-14 is the smallest normal half; anything below it keeps just its sign.
    if (magnitude < std::ldexp(1.0f, -14))
        return sign;
    int32_t exponent = 0;
    const float fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent, fraction in [0.5, 1)
    // Drops the implied leading one and scales the rest to 10 bits. For 1.5, frexp gives 0.75 and
    // exponent 1, so the mantissa is 512, biased is 15 and the result is 0x3E00.
    int32_t mantissa = static_cast<int32_t>(std::nearbyint((fraction * 2.0f - 1.0f) * 1024.0f));
    int32_t biased = exponent - 1 + 15;
    // Rounding can carry out of the 10 bits: 1.9998 rounds to mantissa 1024, which has to become
    // mantissa 0 with the next exponent, i.e. 2.0. This must come before the overflow test, as the
    // carry alone can reach infinity (65520 does).
    if (mantissa == 1024)
        mantissa = 0, ++biased;
    if (biased >= 0x1F)
        return static_cast<uint16_t>(sign | 0x7C00u);
    return static_cast<uint16_t>(sign | (biased << 10) | mantissa);
}

// Block 1 holds one GUID per texel. An absent or empty block counts as no texels, and a partial
// GUID at the end is dropped by the division.
int32_t InstanceTexelCount(const ClusterAlbedoWorkspaceMaterialData* data)
{
    const DataBlock& block = data->m_Blocks[1];
    return block.m_Data == nullptr || block.m_Length <= 0 ? 0
                                                          : static_cast<int32_t>(block.m_Length / kInstanceGuidBytes);
}

// The index is not checked here; callers keep it below InstanceTexelCount. Copying the bytes out
// avoids assuming any alignment of the block.
Geo::GeoGuid InstanceOfTexel(const ClusterAlbedoWorkspaceMaterialData* data, int32_t texel)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, static_cast<const uint8_t*>(data->m_Blocks[1].m_Data) + texel * kInstanceGuidBytes,
                sizeof(guid));
    return guid;
}

// The records start after count cluster materials, so the header's count must be set before this
// is called and must not change while the records are in use.
DynamicTexel* DynamicTexels(void* workspace)
{
    const WorkingMemoryHeader* header = static_cast<const WorkingMemoryHeader*>(workspace);
    return reinterpret_cast<DynamicTexel*>(static_cast<uint8_t*>(workspace) + sizeof(WorkingMemoryHeader) +
                                           static_cast<size_t>(header->count) * kClusterMaterialBytes);
}

// reserved[0] holds the texel count the workspace was laid out for. Comparing it with the data
// keeps the indices found in the GUID block within the workspace's dynamic records.
bool WorkspaceMatches(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* data)
{
    return workspace != nullptr && data != nullptr &&
           static_cast<const WorkingMemoryHeader*>(workspace)->reserved[0] == InstanceTexelCount(data);
}

uint8_t* BufferTexels(void* buffer)
{
    return static_cast<uint8_t*>(buffer) + sizeof(WorkingMemoryHeader);
}

int32_t BufferCount(const void* buffer)
{
    return static_cast<const WorkingMemoryHeader*>(buffer)->count;
}

// Texel i of the buffer takes the texture texel at half its output coordinates; false when the texture
// cannot be read with its pitch.
bool SampleTexture(const InputTextureSamplePoint& texture, size_t texelBytes, void* buffer)
{
    if (texture.data == nullptr || texture.width <= 0 || texture.height <= 0 ||
        static_cast<size_t>(texture.pitch) < texture.width * texelBytes)
        return false;
    const int32_t count = BufferCount(buffer);
    // Each texture texel covers a 2x2 block of output. With width 4 the output is 8 wide, so
    // buffer texel 19 lies at (3, 2) and reads texture texel (1, 1).
    const int32_t outputWidth = texture.width * 2;
    uint8_t* out = BufferTexels(buffer);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t x = (i % outputWidth) / 2;
        const int32_t y = (i / outputWidth) / 2;
        uint8_t* to = out + static_cast<size_t>(i) * texelBytes;
        // Only y can leave the texture: x comes from a remainder below twice the width, so its
        // half stays below the width.
        if (y >= texture.height)
            std::memset(to, 0, texelBytes);
        else
            std::memcpy(to,
                        static_cast<const uint8_t*>(texture.data) + static_cast<size_t>(y) * texture.pitch +
                            static_cast<size_t>(x) * texelBytes,
                        texelBytes);
    }
    return true;
}

// Collects the texels of the instance into the lookup workspace (a count, then indices).
int32_t FindInstanceTexels(const ClusterAlbedoWorkspaceMaterialData* data, const Geo::GeoGuid& instance,
                           const Geo::GeoGuid& mesh, const Geo::GeoGuid& material, void* lookup)
{
    // Any selection other than all-ones finds nothing and leaves the lookup workspace untouched,
    // so callers must go by the returned count and not by the header.
    if (!(mesh == kAllGuids) || !(material == kAllGuids))
        return 0;
    // The list has no bounds check. The lookup workspace must have the size given by
    // CalcMaterialGuidsLookupWorkspaceSize, which leaves room for every texel matching.
    int32_t* indices = reinterpret_cast<int32_t*>(static_cast<uint8_t*>(lookup) + sizeof(WorkingMemoryHeader));
    int32_t found = 0;
    for (int32_t i = 0; i < InstanceTexelCount(data); ++i)
        if (InstanceOfTexel(data, i) == instance)
            indices[found++] = i;
    static_cast<WorkingMemoryHeader*>(lookup)->count = found;
    return found;
}
} // namespace

bool InitialiseAlbedoBufferFromTexture(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const InputTextureSamplePoint& texture, int32_t /*option*/, void* albedoBuffer)
{
    return WorkspaceMatches(materialWorkspace, materialData) && albedoBuffer != nullptr &&
           SampleTexture(texture, kTexelAlbedoBytes, albedoBuffer);
}

bool InitialiseEmissiveBufferFromTexture(void* materialWorkspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const InputTextureSamplePoint& texture, int32_t /*option*/,
                                         void* emissiveBuffer)
{
    // The update must come last, because the texture copy overwrites every texel, dynamic ones
    // included. A failed check or copy stops the chain before it.
    return WorkspaceMatches(materialWorkspace, materialData) && emissiveBuffer != nullptr &&
           SampleTexture(texture, kTexelEmissiveBytes, emissiveBuffer) &&
           UpdateEmissiveBuffer(materialWorkspace, materialData, emissiveBuffer);
}

bool UpdateAlbedoBuffer(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                        void* albedoBuffer)
{
    // Albedo has no dynamic form: the buffer stays as the texture filled it.
    return WorkspaceMatches(materialWorkspace, materialData) && albedoBuffer != nullptr;
}

bool UpdateEmissiveBuffer(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                          void* emissiveBuffer)
{
    if (!WorkspaceMatches(materialWorkspace, materialData) || emissiveBuffer == nullptr)
        return false;
    const DynamicTexel* dynamic = DynamicTexels(materialWorkspace);
    const int32_t count = BufferCount(emissiveBuffer);
    const int32_t texels = static_cast<const WorkingMemoryHeader*>(materialWorkspace)->reserved[0];
    uint16_t* out = reinterpret_cast<uint16_t*>(BufferTexels(emissiveBuffer));
    // The workspace and the buffer carry their own counts, so the loop stops at the smaller one.
    for (int32_t i = 0; i < texels && i < count; ++i)
    {
        // Texels that are not dynamic keep what the texture put there.
        if (dynamic[i].dynamic == 0.0f)
            continue;
        for (size_t c = 0; c < 3; ++c)
            out[static_cast<size_t>(i) * kChannels + c] = FloatToHalfBits(dynamic[i].emission[c]);
        out[static_cast<size_t>(i) * kChannels + 3] = FloatToHalfBits(1.0f);
    }
    return true;
}

// Sized for the worst case, one instance owning all texels: 100 texels need the header plus 400
// bytes of indices.
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    if (materialData == nullptr)
        return 0;
    return sizeof(WorkingMemoryHeader) + static_cast<size_t>(InstanceTexelCount(materialData)) * sizeof(int32_t);
}

// Sets the flag alone. Until a colour is set, the emission already stored in the workspace is what
// UpdateEmissiveBuffer writes for these texels. Marking an instance twice changes nothing.
bool InitialiseMaterialEmissiveAsDynamic(void* materialWorkspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh,
                                         const Geo::GeoGuid& material, void* lookupWorkspace)
{
    if (!WorkspaceMatches(materialWorkspace, materialData) || lookupWorkspace == nullptr)
        return false;
    const int32_t found = FindInstanceTexels(materialData, instance, mesh, material, lookupWorkspace);
    const int32_t* indices =
        reinterpret_cast<const int32_t*>(static_cast<uint8_t*>(lookupWorkspace) + sizeof(WorkingMemoryHeader));
    DynamicTexel* dynamic = DynamicTexels(materialWorkspace);
    for (int32_t i = 0; i < found; ++i)
        dynamic[indices[i]].dynamic = 1.0f;
    return found > 0;
}

// Stores the colour in the workspace without touching any emissive buffer. Texels not yet marked
// dynamic are skipped, so calling this before InitialiseMaterialEmissiveAsDynamic has no effect on
// them.
bool SetMaterialEmissiveColour(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh, const Geo::GeoGuid& material,
                               void* lookupWorkspace, const float colour[3])
{
    if (!WorkspaceMatches(materialWorkspace, materialData) || lookupWorkspace == nullptr)
        return false;
    const int32_t found = FindInstanceTexels(materialData, instance, mesh, material, lookupWorkspace);
    const int32_t* indices =
        reinterpret_cast<const int32_t*>(static_cast<uint8_t*>(lookupWorkspace) + sizeof(WorkingMemoryHeader));
    DynamicTexel* dynamic = DynamicTexels(materialWorkspace);
    int32_t set = 0;
    for (int32_t i = 0; i < found; ++i)
    {
        DynamicTexel& texel = dynamic[indices[i]];
        if (texel.dynamic == 0.0f)
            continue;
        std::memcpy(texel.emission, colour, sizeof(texel.emission));
        ++set;
    }
    return set > 0;
}

int32_t GetBufferTexelCount(const void* buffer)
{
    // -1 keeps a missing buffer apart from an empty one, whose count is 0.
    return buffer == nullptr ? -1 : BufferCount(buffer);
}

bool ReadTexelMaterials(const void* albedoBuffer, const void* emissiveBuffer, int32_t expectedTexels, float* albedo,
                        float* emission)
{
    if (GetBufferTexelCount(albedoBuffer) != expectedTexels || GetBufferTexelCount(emissiveBuffer) != expectedTexels)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(albedoBuffer) + sizeof(WorkingMemoryHeader);
    const uint16_t* halves =
        reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(emissiveBuffer) + sizeof(WorkingMemoryHeader));
    for (size_t i = 0; i < static_cast<size_t>(expectedTexels); ++i)
        for (size_t c = 0; c < 3; ++c)
        {
            // The source has four channels per texel and the output three, so alpha is dropped:
            // texel 2 is read from offset 8 and written to offset 6. A byte of 51 becomes 0.2.
            albedo[i * 3 + c] = bytes[i * kChannels + c] / kByteScale;
            emission[i * 3 + c] = HalfBitsToFloat(halves[i * kChannels + c]);
        }
    return true;
}
} // namespace Enlighten
