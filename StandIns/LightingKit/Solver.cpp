/*
 * Computes the lighting of systems and probe sets on the CPU and converts colours to and from
 * RGB9E5 and RGBM. A system is solved in two passes: the first gives each texel its direct and
 * environment light and gathers that into the nearest cluster, the second returns one bounce from
 * the clusters to the texels. Probes instead project the environment and the arriving lights onto
 * a nine-term basis. Both solvers walk lights and environment texels through the same two visitor
 * templates, and no step tests whether something blocks the light.
 */
#include "StandIns/LightingKit/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kClusterBlock = 2; // the core's block of section 4
constexpr int32_t kRGB9E5MantissaBits = 9;
constexpr int32_t kRGB9E5ExponentBias = 15;
constexpr int32_t kRGB9E5MaxExponent = 31;

struct Vec3
{
    float x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Load(const float* v)
{
    return {v[0], v[1], v[2]};
}
// A zero vector stays zero instead of turning into NaN. A light exactly at a texel's position
// therefore has a zero direction and adds nothing through the cosine.
Vec3 Normalised(Vec3 v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{0, 0, 0};
}
// Rec. 709 weights, which sum to 1, so a grey colour keeps its value.
float Luminance(const float c[3])
{
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// One light reaching a point: its colour there (falloff and cone applied) and the way to it.
struct Arrival
{
    float colour[3];
    Vec3 towards;
};

// Directional lights are visited unconditionally, point lights and spotlights only where their
// falloff is above zero. The visitor gets the colour before any surface cosine, since probes have
// no normal to apply.
template <class Visit> void ForEachArrival(const SolverScene& scene, Vec3 point, Visit&& visit)
{
    for (const auto& [key, light] : scene.directionalLights)
    {
        // m_Direction points the way the light travels, so it is negated to give the way back to
        // the light.
        const Arrival arrival{{light.m_Colour[0], light.m_Colour[1], light.m_Colour[2]},
                              Normalised(Vec3{-light.m_Direction[0], -light.m_Direction[1], -light.m_Direction[2]})};
        visit(arrival);
    }
    auto point_light = [&](const PointLight& light, float cone) {
        const Vec3 offset = Load(light.m_Position) - point;
        const float falloff = SampleFalloff(light, Dot(offset, offset)) * cone;
        if (falloff <= 0.0f)
            return;
        visit(Arrival{{light.m_Colour[0] * falloff, light.m_Colour[1] * falloff, light.m_Colour[2] * falloff},
                      Normalised(offset)});
    };
    for (const auto& [key, light] : scene.pointLights)
        point_light(light, 1.0f);
    for (const auto& [key, light] : scene.spotlights)
    {
        const Vec3 fromLight = Normalised(point - Load(light.m_Point.m_Position));
        // The cone has a hard edge: full strength inside, nothing outside. The test compares
        // cosines, so a larger m_CosOuter means a narrower cone; 0.5 accepts points up to 60
        // degrees off the axis.
        const bool inside = Dot(fromLight, Normalised(Load(light.m_Direction))) >= light.m_CosOuter;
        point_light(light.m_Point, inside ? 1.0f : 0.0f);
    }
}

// The direction of texel (u, v) in [-1, 1] of a cube face.
Vec3 CubeDirection(int32_t face, float u, float v)
{
    // The faces run +x, -x, +y, -y, +z, -z. The main axis is fixed at 1 or -1, so the result is
    // not of unit length and its squared length is 1 + u^2 + v^2, which the texel weight relies
    // on.
    switch (face)
    {
    case 0:
        return {1.0f, -v, -u};
    case 1:
        return {-1.0f, -v, u};
    case 2:
        return {u, 1.0f, v};
    case 3:
        return {u, -1.0f, -v};
    case 4:
        return {u, -v, 1.0f};
    default:
        return {-u, -v, -1.0f};
    }
}

// Calls visit(direction, solid-angle weight, radiance) for every environment texel.
template <class Visit> void ForEachEnvironmentTexel(const SolverEnvironment& environment, Visit&& visit)
{
    const int32_t resolution = environment.resolution;
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t y = 0; y < resolution; ++y)
            for (int32_t x = 0; x < resolution; ++x)
            {
                // Samples texel centres: at resolution 4, x = 0 gives u = -0.75 and x = 3 gives
                // 0.75.
                const float u = (2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(resolution)) - 1.0f;
                const float v = (2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(resolution)) - 1.0f;
                const float lengthSquared = 1.0f + u * u + v * v;
                // A texel's solid angle shrinks with the cube of its distance from the cube's
                // centre: weight 1 in the middle of a face, about 0.19 towards a corner. The
                // constant texel area is left out, so callers must divide by the sum of the
                // weights.
                const float weight = 1.0f / (lengthSquared * std::sqrt(lengthSquared));
                // Texels are stored face by face, then row by row, so the values must cover six
                // full faces of the given resolution.
                const size_t texel = (static_cast<size_t>(face) * resolution * resolution +
                                      static_cast<size_t>(y) * resolution + static_cast<size_t>(x)) *
                                     kEnvironmentTexelFloats;
                visit(Normalised(CubeDirection(face, u, v)), weight, &environment.values[texel]);
            }
}

// An unknown id and an environment without texels both come back as null, so callers handle one
// case and can rely on a positive resolution. The pointer refers into the scene's map and lasts
// only as long as that entry.
const SolverEnvironment* FindEnvironment(const SolverScene& scene, const Geo::GeoGuid& id)
{
    const auto found = scene.environments.find(id);
    if (found == scene.environments.end() || found->second.resolution <= 0)
        return nullptr;
    return &found->second;
}

// The environment's cosine-weighted mean over the hemisphere around the normal.
void EnvironmentIrradiance(const SolverEnvironment* environment, Vec3 normal, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (environment == nullptr)
        return;
    float weights = 0.0f;
    ForEachEnvironmentTexel(*environment, [&](Vec3 direction, float weight, const float* radiance) {
        // Directions behind the surface get weight zero and so count neither in the sum nor in the
        // divisor.
        const float w = std::max(0.0f, Dot(normal, direction)) * weight;
        weights += w;
        for (int32_t c = 0; c < 3; ++c)
            out[c] += w * radiance[c];
    });
    // The division makes this a mean without a factor of pi: a uniform environment of radiance 2
    // yields 2. A zero normal leaves the weights at zero and the result black.
    for (int32_t c = 0; c < 3 && weights > 0.0f; ++c)
        out[c] /= weights;
}

// The second-order basis of ours, unnormalised: 1, x, y, z, xy, yz, 3z^2 - 1, xz, x^2 - y^2.
void Basis(Vec3 d, float out[9])
{
    // The argument must be a unit vector for the terms to be comparable. Straight up z, for
    // example, gives 1 in terms 0 and 3, 2 in term 6 and 0 elsewhere.
    out[0] = 1.0f;
    out[1] = d.x;
    out[2] = d.y;
    out[3] = d.z;
    out[4] = d.x * d.y;
    out[5] = d.y * d.z;
    out[6] = 3.0f * d.z * d.z - 1.0f;
    out[7] = d.x * d.z;
    out[8] = d.x * d.x - d.y * d.y;
}

struct Cluster
{
    Vec3 position;
    float area;
};

// A cluster's index here is also its index in the system's albedo, so records must be kept in
// order and none skipped.
std::vector<Cluster> ReadClusters(const RadSystemCore* core)
{
    std::vector<Cluster> clusters;
    RadSystemCoreHeader header;
    std::memcpy(&header, core->m_Header, sizeof(header));
    const DataBlock& block = core->m_Blocks[kClusterBlock];
    if (block.m_Data == nullptr || block.m_Length <= 0 || header.clusterCount <= 0)
        return clusters;
    // Takes the smaller of the header's count and what the block can hold: a header naming 10
    // clusters over a block with room for 8 gives 8.
    const size_t count = std::min(static_cast<size_t>(header.clusterCount),
                                  static_cast<size_t>(block.m_Length) / sizeof(ClusterRecord));
    for (size_t i = 0; i < count; ++i)
    {
        ClusterRecord record;
        std::memcpy(&record, static_cast<const uint8_t*>(block.m_Data) + i * sizeof(ClusterRecord), sizeof(record));
        clusters.push_back({Load(record.position), record.area});
    }
    return clusters;
}

size_t InputTexelCount(const InputWorkspace* workspace)
{
    const DataBlock& block = workspace->m_Blocks[0];
    return block.m_Data == nullptr || block.m_Length <= 0 ? 0 : static_cast<size_t>(block.m_Length) / sizeof(InputTexel);
}

InputTexel GetInputTexel(const InputWorkspace* workspace, size_t index)
{
    InputTexel texel;
    std::memcpy(&texel, static_cast<const uint8_t*>(workspace->m_Blocks[0].m_Data) + index * sizeof(InputTexel),
                sizeof(texel));
    return texel;
}

// One NaN or infinite component would spread through the sums into a whole cluster and from there
// to other texels, so both passes test texels with this first.
bool Finite(const InputTexel& texel)
{
    for (int32_t i = 0; i < 3; ++i)
        if (!std::isfinite(texel.position[i]) || !std::isfinite(texel.normal[i]))
            return false;
    return true;
}
} // namespace

float SampleFalloff(const PointLight& light, float squaredDistance)
{
    const float rangeSquared = light.m_Range * light.m_Range;
    // Written as negated comparisons so that NaN fails them too and gives zero. The range itself
    // is already outside.
    if (!(rangeSquared > 0.0f) || !(squaredDistance < rangeSquared) || !(squaredDistance >= 0.0f))
        return 0.0f;
    // The table is spread evenly over distance, not squared distance: a point at half the range
    // reads the middle of the table.
    const float position = std::sqrt(squaredDistance / rangeSquared) * static_cast<float>(kFalloffTableSize - 1);
    // Stopping at the second-last entry keeps index + 1 inside the table even if rounding lifts
    // the position to the last one.
    const size_t index = std::min(static_cast<size_t>(position), kFalloffTableSize - 2);
    const float t = position - static_cast<float>(index);
    return light.m_Falloff[index] * (1.0f - t) + light.m_Falloff[index + 1] * t;
}

uint32_t EncodeRGB9E5(const float rgb[3])
{
    // The largest value the format holds: 511/512 * 2^16 = 65408. Larger input is clamped to it,
    // while negative, infinite and NaN channels become 0.
    constexpr float kMax = static_cast<float>((1 << kRGB9E5MantissaBits) - 1) / (1 << kRGB9E5MantissaBits) *
                           static_cast<float>(1 << (kRGB9E5MaxExponent - kRGB9E5ExponentBias));
    float c[3];
    for (int32_t i = 0; i < 3; ++i)
        c[i] = std::isfinite(rgb[i]) ? std::clamp(rgb[i], 0.0f, kMax) : 0.0f;
    const float largest = std::max({c[0], c[1], c[2]});
    // The shared exponent comes from the largest channel; the 1e-30 floor keeps log2 away from
    // zero and the outer max keeps the exponent at 0 or more. For a largest channel of 1 the
    // exponent is 16, the scale 2^-8 and the mantissa 256.
    int32_t exponent = std::max(-kRGB9E5ExponentBias - 1, static_cast<int32_t>(std::floor(std::log2(
                                                              std::max(largest, 1e-30f))))) +
                       1 + kRGB9E5ExponentBias;
    float scale = std::ldexp(1.0f, exponent - kRGB9E5ExponentBias - kRGB9E5MantissaBits);
    // Rounding may need a tenth bit. With 0.9995 the scale is 2^-9 and the mantissa rounds to 512,
    // so the scale doubles and the exponent rises by one, giving 256 * 2^-8 = 1.
    if (static_cast<int32_t>(std::floor(largest / scale + 0.5f)) == (1 << kRGB9E5MantissaBits))
    {
        scale *= 2.0f;
        ++exponent;
    }
    // The exponent takes the top 5 bits; red, green and blue follow from the lowest bit up, 9 bits
    // each.
    uint32_t packed = static_cast<uint32_t>(std::clamp(exponent, 0, kRGB9E5MaxExponent)) << 27;
    for (int32_t i = 0; i < 3; ++i)
        packed |= std::min(static_cast<uint32_t>(std::floor(c[i] / scale + 0.5f)), 511u) << (9 * i);
    return packed;
}

// The mantissas have no implied leading one, so each channel is simply its 9 bits times the shared
// scale.
void DecodeRGB9E5(uint32_t packed, float rgb[3])
{
    const int32_t exponent = static_cast<int32_t>(packed >> 27);
    const float scale = std::ldexp(1.0f, exponent - kRGB9E5ExponentBias - kRGB9E5MantissaBits);
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>((packed >> (9 * i)) & 511u) * scale;
}

uint32_t EncodeRGBM(const float rgb[3])
{
    float c[3];
    for (int32_t i = 0; i < 3; ++i)
        c[i] = std::isfinite(rgb[i]) ? std::clamp(rgb[i] / kRGBMRange, 0.0f, 1.0f) : 0.0f;
    // The floor of 1/255 keeps the multiplier above zero for black, which would otherwise divide
    // by zero below.
    const float largest = std::max({c[0], c[1], c[2], 1.0f / 255.0f});
    // Rounding up keeps the multiplier at or above the largest channel, so the ratios stay within
    // 1. A largest channel of 0.5 gives m = 128 and is stored as 254.
    const uint32_t m = static_cast<uint32_t>(std::ceil(largest * 255.0f));
    const float multiplier = static_cast<float>(m) / 255.0f;
    uint32_t packed = m << 24;
    for (int32_t i = 0; i < 3; ++i)
        packed |= std::min(static_cast<uint32_t>(c[i] / multiplier * 255.0f + 0.5f), 255u) << (8 * i);
    return packed;
}

// Undoes EncodeRGBM up to rounding; colours above kRGBMRange were clamped there and come back as
// kRGBMRange.
void DecodeRGBM(uint32_t packed, float rgb[3])
{
    const float multiplier = static_cast<float>(packed >> 24) / 255.0f * kRGBMRange;
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>((packed >> (8 * i)) & 255u) / 255.0f * multiplier;
}

// The first pass must finish for all texels before the second begins, because any cluster may
// light any texel. If the solution space, its core or the input workspace is missing, it returns
// without touching or marking the output.
void SolveSystem(const SolverScene& scene, CpuSystem& system)
{
    CpuSystemSolutionSpace* space = system.GetSolutionSpace();
    if (space == nullptr || space->GetCore() == nullptr || system.GetInputWorkspace() == nullptr)
        return;
    const InputWorkspace* workspace = system.GetInputWorkspace();
    // Input texel i writes output texel i, so the count is limited to what both sides hold.
    const size_t texelCount = std::min(InputTexelCount(workspace), static_cast<size_t>(space->GetWidth()) *
                                                                        static_cast<size_t>(space->GetHeight()));
    const std::vector<Cluster> clusters = ReadClusters(space->GetCore());
    const SolverEnvironment* environment = FindEnvironment(scene, system.GetEnvironmentId());
    float* irradiance = space->GetIrradiance();
    float* direction = space->GetDirection();
    const size_t outputTexels = static_cast<size_t>(space->GetWidth()) * static_cast<size_t>(space->GetHeight());
    // Clears the whole output, not just texelCount entries: the passes add onto these values, and
    // output texels without an input texel must not keep an earlier solve's light.
    std::fill(irradiance, irradiance + outputTexels * 3, 0.0f);
    std::fill(direction, direction + outputTexels * 4, 0.0f);
    float* inputLighting = system.GetInputLighting();
    const size_t inputSamples = static_cast<size_t>(system.GetInputSampleCount());
    if (inputLighting != nullptr)
        std::fill(inputLighting, inputLighting + inputSamples * 3, 0.0f);

    // Direct and environment terms, and each cluster's incident light from its nearest texels.
    std::vector<float> clusterIncident(clusters.size() * 3, 0.0f);
    std::vector<int32_t> clusterTexels(clusters.size(), 0);
    // With buffers set, each cluster's albedo and emission are the means over its texels.
    const bool texelMaterials = system.GetTexelMaterialCount() >= texelCount && texelCount > 0;
    // Texel materials are used only if they cover every texel solved. Otherwise the system's
    // per-cluster albedo applies and emission stays zero.
    const float* texelAlbedo = texelMaterials ? system.GetTexelAlbedo() : nullptr;
    const float* texelEmission = texelMaterials ? system.GetTexelEmission() : nullptr;
    std::vector<float> clusterAlbedo(clusters.size() * 3, 0.0f);
    std::vector<float> clusterEmission(clusters.size() * 3, 0.0f);
    for (size_t i = 0; i < texelCount; ++i)
    {
        const InputTexel texel = GetInputTexel(workspace, i);
        if (!Finite(texel))
            continue;
        const Vec3 position = Load(texel.position);
        const Vec3 normal = Normalised(Load(texel.normal));
        float* out = &irradiance[i * 3];
        float weights = 0.0f;
        ForEachArrival(scene, position, [&](const Arrival& arrival) {
            const float cosine = std::max(0.0f, Dot(normal, arrival.towards));
            const float contribution[3] = {arrival.colour[0] * cosine, arrival.colour[1] * cosine,
                                           arrival.colour[2] * cosine};
            // Each direction counts by the brightness it delivers, and w keeps the sum of those
            // weights. Two equal lights of weight 1, 90 degrees apart, sum to a length of about
            // 1.41 against w = 2, so xyz / w also tells how spread the light is.
            const float weight = Luminance(contribution);
            for (int32_t c = 0; c < 3; ++c)
                out[c] += contribution[c];
            direction[i * 4 + 0] += arrival.towards.x * weight;
            direction[i * 4 + 1] += arrival.towards.y * weight;
            direction[i * 4 + 2] += arrival.towards.z * weight;
            weights += weight;
        });
        direction[i * 4 + 3] = weights;
        // The environment adds to the irradiance but not to the direction, which describes the
        // lights alone.
        float ambient[3];
        EnvironmentIrradiance(environment, normal, ambient);
        for (int32_t c = 0; c < 3; ++c)
            out[c] += ambient[c];
        // Copied before the bounce and the output scale, so the input lighting holds direct and
        // environment light only.
        if (i < inputSamples)
            std::copy_n(out, 3, &inputLighting[i * 3]);
        // The cluster count stands for "none found yet". On equal distances the lower index wins,
        // as the comparison is strict.
        size_t nearest = clusters.size();
        float nearestDistance = 0.0f;
        for (size_t k = 0; k < clusters.size(); ++k)
        {
            const Vec3 offset = clusters[k].position - position;
            const float distance = Dot(offset, offset);
            if (nearest == clusters.size() || distance < nearestDistance)
                nearest = k, nearestDistance = distance;
        }
        if (nearest == clusters.size())
            continue;
        for (int32_t c = 0; c < 3; ++c)
        {
            // These are sums over the cluster's texels; the second pass divides them by
            // clusterTexels.
            clusterIncident[nearest * 3 + c] += out[c];
            if (texelAlbedo != nullptr)
            {
                clusterAlbedo[nearest * 3 + c] += texelAlbedo[i * 3 + c];
                clusterEmission[nearest * 3 + c] += texelEmission[i * 3 + c];
            }
        }
        ++clusterTexels[nearest];
    }

    // One bounce: each cluster's exitance lights the texels facing it.
    const UpdateManagerWorkerProperties& properties = scene.properties;
    // Irradiance can be updated in place because the bounce reads the cluster sums, never another
    // texel's irradiance.
    for (size_t i = 0; i < texelCount; ++i)
    {
        const InputTexel texel = GetInputTexel(workspace, i);
        float bounce[3] = {0.0f, 0.0f, 0.0f};
        if (Finite(texel))
        {
            const Vec3 position = Load(texel.position);
            const Vec3 normal = Normalised(Load(texel.normal));
            for (size_t k = 0; k < clusters.size(); ++k)
            {
                const float* albedo = texelAlbedo != nullptr ? &clusterAlbedo[k * 3]
                                                             : system.GetClusterAlbedo(static_cast<int32_t>(k));
                const Vec3 offset = clusters[k].position - position;
                const float distanceSquared = Dot(offset, offset);
                // A cluster without texels would divide by zero below, and one at the texel's own
                // position has no direction. The negated comparisons drop NaN distances and areas
                // as well.
                if (albedo == nullptr || clusterTexels[k] == 0 || !(distanceSquared > 0.0f) || !(clusters[k].area > 0.0f))
                    continue;
                // Approximates the cluster as a disc seen from the texel. The area in the divisor
                // keeps the factor at 1 or below however close they are: area pi at distance 1,
                // straight ahead, gives 0.5. The cluster's own orientation plays no part.
                const float factor = clusters[k].area * std::max(0.0f, Dot(normal, Normalised(offset))) /
                                     (kPi * distanceSquared + clusters[k].area);
                // The texel sums are means once divided by the cluster's texel count.
                const float albedoScale = texelAlbedo != nullptr ? 1.0f / static_cast<float>(clusterTexels[k]) : 1.0f;
                for (int32_t c = 0; c < 3; ++c)
                {
                    // Multiplies the mean albedo by the mean incident light, not texel by texel:
                    // albedos 0.4 and 0.6 with incident 1 and 3 give 0.5 * 2 = 1. Mean emission is
                    // added on top, unaffected by albedo.
                    const float exitance =
                        albedo[c] * albedoScale * clusterIncident[k * 3 + c] / static_cast<float>(clusterTexels[k]) +
                        clusterEmission[k * 3 + c] / static_cast<float>(clusterTexels[k]);
                    bounce[c] += exitance * factor;
                }
            }
        }
        // m_BounceScale affects the bounce alone, while m_IndirectOutputScale multiplies the whole
        // sum, direct and environment light included. The direction is left unscaled.
        for (int32_t c = 0; c < 3; ++c)
            irradiance[i * 3 + c] =
                properties.m_IndirectOutputScale * (irradiance[i * 3 + c] + properties.m_BounceScale * bounce[c]);
    }
    // Comes last, once irradiance and direction hold their final values.
    space->MarkSolved();
}

void SolveProbeSet(const SolverScene& scene, BaseProbeSet& probeSet)
{
    const SolverEnvironment* environment = FindEnvironment(scene, probeSet.GetEnvironmentId());
    // The environment's projection is the same at every probe.
    float ambient[kProbeOutputFloats] = {};
    if (environment != nullptr)
    {
        float weights = 0.0f;
        ForEachEnvironmentTexel(*environment, [&](Vec3 direction, float weight, const float* radiance) {
            float basis[9];
            Basis(direction, basis);
            weights += weight;
            // Coefficients are grouped by channel: nine for red, then nine for green, then nine
            // for blue.
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t k = 0; k < 9; ++k)
                    ambient[c * 9 + k] += weight * radiance[c] * basis[k];
        });
        // Dividing by the weights turns the sums into means over the sphere, so term 0 of each
        // channel is the environment's mean radiance. The weights are above zero because
        // FindEnvironment returns no empty environment.
        for (float& value : ambient)
            value /= weights;
    }
    for (int32_t probe = 0; probe < probeSet.GetProbeCount(); ++probe)
    {
        float* out = probeSet.GetOutput(probe);
        // Overwrites the previous solve's result, which the light terms below would otherwise pile
        // onto.
        std::memcpy(out, ambient, sizeof(ambient));
        const float* position = probeSet.GetPosition(probe);
        if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2]))
            continue;
        // Lights add their colour times the basis, without a cosine or an average. A white light
        // of strength 1 from straight up z adds 1 to terms 0 and 3 and 2 to term 6.
        ForEachArrival(scene, Load(position), [&](const Arrival& arrival) {
            float basis[9];
            Basis(arrival.towards, basis);
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t k = 0; k < 9; ++k)
                    out[c * 9 + k] += arrival.colour[c] * basis[k];
        });
        for (size_t k = 0; k < kProbeOutputFloats; ++k)
            out[k] *= scene.properties.m_IndirectOutputScale;
    }
    // Counted once per solve of the set, after all its probes are written, even if it has none.
    probeSet.CountUpdate();
}
} // namespace Enlighten
