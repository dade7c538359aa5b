/*
 * Answers platform and language queries from constants and welds duplicate mesh vertices through a
 * chained hash table. Welding hashes each position, compares it with the kept vertices of its
 * bucket, compacts the arrays in place and rewrites the indices last. The shorter overload
 * forwards to the full one without attributes.
 */
#include "Runtime/Misc/PlayerUtility.h"

#include <cmath>
#include <cstring>

namespace PlayerUtilityLocal
{
// The position in the table is the language number, so 10 gives "en" and 40 gives "zh-hans". The
// assertion below checks the count, not the order.
const char* const kLanguageCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en",
                                      "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is", "id", "it",
                                      "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk",
                                      "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans", "zh-hant"};
static_assert(std::size(kLanguageCodes) == 42);

constexpr size_t kAttributesPerVertex = 8;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t Bucket(const Vector3f& p, uint32_t mask)
{
    // Clearing the top bit puts -0 and +0 in one bucket, as SameVertex needs: their bits differ by
    // 0x80000000, which times 1, 11 or 17 changes just that bit modulo 2^32. The shifts below fold
    // high bits into the low ones the mask keeps.
    const uint32_t h = (Bits(p.x) + 11u * Bits(p.y) - 17u * Bits(p.z)) & 0x7fffffffu;
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

bool SameVertex(const Vector3f& a, const Vector3f& b, const float* attrA, const float* attrB)
{
    // Equal bits match at once, so identical NaN positions weld although a float comparison would
    // call them unequal.
    if (Bits(a.x) != Bits(b.x) || Bits(a.y) != Bits(b.y) || Bits(a.z) != Bits(b.z))
    {
        // -0 and +0 are equal positions although their bits differ.
        if (!(a.x == b.x && a.y == b.y && a.z == b.z))
            return false;
    }
    if (attrA == nullptr)
        return true;
    // The negated test also rejects NaN. The tolerance is measured from the kept vertex and does
    // not chain: with 0 kept, 0.8e-6 merges into it but 1.6e-6 does not.
    for (size_t i = 0; i < 4; ++i)
        if (!(std::fabs(attrA[i] - attrB[i]) <= 1e-6f))
            return false;
    return std::memcmp(attrA + 4, attrB + 4, 4 * sizeof(float)) == 0;
}
} // namespace PlayerUtilityLocal

core::string SystemLanguageToCode(int32_t systemLanguage)
{
    using PlayerUtilityLocal::kLanguageCodes;
    if (systemLanguage < 0 || size_t(systemLanguage) >= std::size(kLanguageCodes))
        return core::string();
    return core::string(kLanguageCodes[systemLanguage]);
}

int32_t GetRuntimePlatform()
{
    return 8;
}

const char* GetRuntimePlatformName()
{
    return "iPhonePlayer";
}

int32_t GetOperatingSystemFamily()
{
    return 0;
}

bool IsAnalyticsDeviceStatsSupported()
{
    return true;
}

bool IsAnalyticsPlatformSupported()
{
    return true;
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<float>* attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    using namespace PlayerUtilityLocal;
    const size_t count = positions.size();
    if (attributes != nullptr && attributes->size() < count * kAttributesPerVertex)
        attributes = nullptr; // too short to describe every vertex: weld by position only
    // A power of two, so that bucketCount - 1 works as a bit mask: 5 vertices give 8 buckets and
    // mask 7, none or one gives 1 bucket and mask 0.
    uint32_t bucketCount = 1;
    while (bucketCount < count)
        bucketCount <<= 1;
    dynamic_array<int32_t> heads(kMemTempAlloc);
    heads.resize(bucketCount, -1);
    dynamic_array<int32_t> next(kMemTempAlloc);
    next.resize(count, -1);
    remap.resize(count);

    size_t kept = 0;
    for (size_t v = 0; v < count; ++v)
    {
        const Vector3f position = positions[v];
        const float* attr = attributes != nullptr ? attributes->data() + v * kAttributesPerVertex : nullptr;
        const uint32_t bucket = Bucket(position, bucketCount - 1);
        int32_t found = -1;
        for (int32_t k = heads[bucket]; k >= 0; k = next[k])
        {
            const float* keptAttr = attributes != nullptr ? attributes->data() + size_t(k) * kAttributesPerVertex : nullptr;
            if (SameVertex(positions[k], position, keptAttr, attr))
            {
                found = k;
                break;
            }
        }
        // For positions A, B, A, C the remap becomes 0, 1, 0, 2 and three vertices are kept.
        if (found >= 0)
        {
            remap[v] = found;
            continue;
        }
        // kept never exceeds v, so this overwrites no vertex that is still to be read.
        positions[kept] = position;
        if (attributes != nullptr && kept != v)
            std::memmove(attributes->data() + kept * kAttributesPerVertex, attr, kAttributesPerVertex * sizeof(float));
        next[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        remap[v] = int32_t(kept);
        ++kept;
    }
    // With nothing merged, each vertex was written back to its own place and remap is the
    // identity, so the indices already fit.
    if (kept == count)
        return false;
    positions.resize(kept);
    if (attributes != nullptr)
        attributes->resize(kept * kAttributesPerVertex);
    // An index at or past the old count has no remap entry and stays as it is.
    for (uint32_t& index : indices)
        if (index < count)
            index = uint32_t(remap[index]);
    return true;
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    return WeldVertices(positions, nullptr, indices, remap);
}
