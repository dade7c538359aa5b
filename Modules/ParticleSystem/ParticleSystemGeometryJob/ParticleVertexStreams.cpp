/*
 * Supplies the per-particle vertex data beyond the basic attributes: custom stream values, texture
 * sheet UVs, random flips and the mesh choice. ParticleStreamRowBytes gives the size of a staging
 * row; FillCustomStreamStaging then writes one row per particle in stream order and records in the
 * plan where each stream lies, or that it bypasses staging. The UV and flip functions work on four
 * particles at once, indexed by corner first and lane second. Flips and random mesh choices are
 * drawn from the particle's seed, so they hold for as long as the seed does.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kGeometryJobSource = "Modules/ParticleSystem/ParticleSystemGeometryJob";
constexpr uint32_t kStableRandomConstant = 1068538453u; // 0x3FB09A55
constexpr uint32_t kFlipXConstant = 693089735u;
constexpr uint32_t kFlipYConstant = 13945730u;
constexpr uint32_t kMeshChoiceConstant = 1135456673u;

// Bytes per stream id 0..45.
constexpr uint8_t kStreamBytes[kParticleStreamEnd] = {
    12, 12, 16, 4, 8, 8, 8, 8, 4, 4, 12, 4, 4, 8, 12, 4, 12, 4, 12, 12, 4, 4, 4,
    4,  8,  12, 16, 4, 8, 12, 16, 4, 8, 12, 16, 4, 8, 12, 16, 4, 8, 12, 4, 8, 12, 4,
};

using Stream = ParticleSystemVertexStream;

// Component c of a per-particle vector stream, 0 when the particles lack it.
float ArrayOrZero(const dynamic_array<float>& array, bool present, size_t i)
{
    return present ? array[i] : 0.0f;
}

// The value of component c of stream id for particle i.
float StreamValue(uint8_t id, uint32_t c, size_t i, bool rotation3D, const ParticleRenderParams& params,
                  const ParticleMeshTable* meshes, const ParticleSystemParticles& p, const ParticleJobScratch& scratch)
{
    // A stored value of 0.3 with 16 frames gives 4.8, which AnimationFrame returns as it is and
    // AnimationBlend reduces to 0.8.
    const float frame = scratch.frameValues != nullptr ? scratch.frameValues[i] * static_cast<float>(params.frameCount) : 0.0f;
    const bool threeD = rotation3D && p.usesRotation3D;
    switch (static_cast<Stream>(id))
    {
    case Stream::AnimationBlend: return frame - std::floor(frame);
    case Stream::AnimationFrame: return frame;
    case Stream::SizeX:
    case Stream::SizeXY:
    case Stream::SizeXYZ: {
        const dynamic_array<float>* sizes = p.usesCurrentSize ? p.currentSize : p.startSize;
        // Without 3D sizes element 0 answers for each component, so the particle scales uniformly.
        return sizes[p.usesSize3D ? c : 0][i];
    }
    case Stream::Rotation: return p.rotation[0][i];
    case Stream::Rotation3D:
        // Element 0 of the rotation array holds z, while 1 and 2 hold x and y; hence c = 2 reads
        // element 0 and the others read c + 1. x and y are 0 unless the caller and the particles
        // both use 3D rotation.
        if (c == 2)
            return p.rotation[0][i];
        return threeD ? p.rotation[c + 1][i] : 0.0f;
    case Stream::RotationSpeed: return ArrayOrZero(p.angularVelocity[0], p.usesAngularVelocity, i);
    case Stream::RotationSpeed3D:
        if (c == 2)
            return ArrayOrZero(p.angularVelocity[0], p.usesAngularVelocity, i);
        return threeD ? ArrayOrZero(p.angularVelocity[c + 1], p.usesAngularVelocity, i) : 0.0f;
    case Stream::NormalizedAge: return p.age[i] * 0.01f;
    case Stream::InverseStartLifetime: return p.invStartLifetime[i];
    case Stream::StableRandomX:
    case Stream::StableRandomXY:
    case Stream::StableRandomXYZ:
    // Adding c gives each component its own draw, and the shorter variants return the leading
    // components of the longer ones.
    case Stream::StableRandomXYZW: return ParticleRandom01(p.randomSeed[i], kStableRandomConstant + c);
    case Stream::VaryingRandomX:
    case Stream::VaryingRandomXY:
    case Stream::VaryingRandomXYZ:
    case Stream::VaryingRandomXYZW: {
        // Adding the scaled age to the seed makes the value change as the particle ages: age 12.5
        // adds 1250000. At an unchanged age the value repeats. The unsigned sum may wrap, which is
        // harmless for a seed.
        const uint32_t ageSteps = static_cast<uint32_t>(static_cast<int32_t>(p.age[i] * 100000.0f));
        return ParticleRandom01(p.randomSeed[i] + ageSteps, kStableRandomConstant + c);
    }
    case Stream::Custom1X:
    case Stream::Custom1XY:
    case Stream::Custom1XYZ:
    case Stream::Custom1XYZW: return ArrayOrZero(p.customData[0][c], p.usesCustomData[0], i);
    case Stream::Custom2X:
    case Stream::Custom2XY:
    case Stream::Custom2XYZ:
    case Stream::Custom2XYZW: return ArrayOrZero(p.customData[1][c], p.usesCustomData[1], i);
    case Stream::NoiseSumX:
    case Stream::NoiseSumXY:
    case Stream::NoiseSumXYZ: return ArrayOrZero(p.noise0[c], p.usesNoise0, i);
    case Stream::NoiseImpulseX:
    case Stream::NoiseImpulseXY:
    case Stream::NoiseImpulseXYZ: return ArrayOrZero(p.noise1[c], p.usesNoise1, i);
    case Stream::MeshIndex:
        return meshes != nullptr ? static_cast<float>(SelectMeshIndex(static_cast<uint32_t>(meshes->meshCount), p, i)) : 0.0f;
    default: return 0.0f;
    }
}
} // namespace

uint32_t ParticleStreamBytes(uint8_t id)
{
    return id < kParticleStreamEnd ? kStreamBytes[id] : 0;
}

uint32_t ParticleStreamFloatCount(uint8_t id)
{
    // Ids up to UV4 report 0 even though they have a byte size, because StreamValue produces no
    // floats for them.
    if (id <= static_cast<uint8_t>(Stream::UV4) || id >= kParticleStreamEnd)
        return 0;
    return kStreamBytes[id] / 4;
}

uint32_t ParticleStreamRowBytes(const uint8_t* streams, bool uvStreamsDirect)
{
    uint32_t bytes = 0;
    for (size_t entry = 0; entry < kMaxParticleStreams && streams[entry] != kParticleStreamEnd; ++entry)
    {
        const uint8_t id = streams[entry];
        // Ids past the end marker are dropped before they can index the byte table.
        if (id > kParticleStreamEnd || id <= static_cast<uint8_t>(Stream::Color))
            continue;
        if (uvStreamsDirect && id <= static_cast<uint8_t>(Stream::UV4))
            continue;
        // A stream listed twice counts twice, just as FillCustomStreamStaging places it twice.
        // Both functions must skip the same ids, or the row stride and the offsets disagree.
        bytes += kStreamBytes[id];
    }
    return bytes;
}

void FillCustomStreamStaging(const uint8_t* streams, uint8_t* staging, uint32_t rowBytes, bool rotation3D,
                             const ParticleRenderParams& params, const ParticleMeshTable* meshes,
                             const ParticleSystemParticles& particles, const ParticleJobScratch& scratch,
                             ParticleStreamPlan& plan, bool uvStreamsDirect)
{
    // Locations from an earlier use of the plan are cleared, so a stream missing from the list
    // reads as not listed.
    std::fill(std::begin(plan.location), std::end(plan.location), ParticleStreamPlan::kNotListed);
    // 5 particles make 8 rows, so staging must hold the rounded count times rowBytes.
    const size_t rows = RoundUpParticles(particles.Count(), 4);
    uint32_t offset = 0;
    for (size_t entry = 0; entry < kMaxParticleStreams; ++entry)
    {
        const uint8_t id = streams[entry];
        if (id == kParticleStreamEnd)
            break;
        if (id > kParticleStreamEnd)
        {
            LogWithMode(kModeError, Format("Unexpected Particle System vertex stream (%d)", id).c_str(), kGeometryJobSource, 0);
            continue;
        }
        switch (static_cast<Stream>(id))
        {
        case Stream::Position:
        case Stream::Normal:
        case Stream::Tangent:
        case Stream::Color: plan.location[id] = ParticleStreamPlan::kDirect; continue;
        case Stream::UV:
        case Stream::UV2:
        case Stream::UV3:
        case Stream::UV4:
            if (uvStreamsDirect)
            {
                plan.location[id] = ParticleStreamPlan::kDirect;
                continue;
            }
            plan.location[id] = static_cast<int16_t>(offset);
            offset += 8;
            continue;
        case Stream::Center:
        case Stream::VertexIndex:
        case Stream::Velocity:
        case Stream::Speed:
            // These streams, like staged UVs, only get their place in the row. No values are
            // written for them here, so those bytes must be filled before they are read.
            plan.location[id] = static_cast<int16_t>(offset);
            offset += kStreamBytes[id];
            continue;
        default: break;
        }
        // Reached only by streams whose values come from StreamValue, since the cases above
        // continue the loop. A stream listed twice is written at both places, and the plan keeps
        // the later offset.
        plan.location[id] = static_cast<int16_t>(offset);
        const uint32_t components = kStreamBytes[id] / 4;
        // With a null staging pointer no values are written, but the plan and its row size still
        // come out complete.
        for (size_t i = 0; i < rows && staging != nullptr; ++i)
        {
            // Padding lanes past the count repeat the last particle's values.
            const size_t source = std::min(i, particles.Count() == 0 ? 0 : particles.Count() - 1);
            float* row = reinterpret_cast<float*>(staging + i * rowBytes + offset);
            for (uint32_t c = 0; c < components; ++c)
                row[c] = StreamValue(id, c, source, rotation3D, params, meshes, particles, scratch);
        }
        offset += kStreamBytes[id];
    }
    plan.rowBytes = offset;
}

void ApplyRandomFlip(float flipX, float flipY, const uint32_t seeds[4], ParticleCornerTable& corners,
                     float (*cornerCopies)[3][4], float tangentSign[4])
{
    for (int lane = 0; lane < 4; ++lane)
    {
        // flipX and flipY act as probabilities with separate draws: 0.25 flips about one particle
        // in four. The lane's seed decides, so the result does not flicker between frames.
        const bool x = flipX > ParticleRandom01(seeds[lane], kFlipXConstant);
        const bool y = flipY > ParticleRandom01(seeds[lane], kFlipYConstant);
        if (x)
        {
            // Corners run top left, top right, bottom right, bottom left, as in GridCorners. The x
            // flip therefore swaps 0 with 1 and 2 with 3, and the y flip below swaps 0 with 3 and
            // 1 with 2.
            std::swap(corners.cornerUV[0][lane], corners.cornerUV[1][lane]);
            std::swap(corners.cornerUV[2][lane], corners.cornerUV[3][lane]);
            if (cornerCopies != nullptr)
                for (int axis = 0; axis < 3; ++axis)
                    std::swap(cornerCopies[0][axis][lane], cornerCopies[1][axis][lane]);
        }
        if (y)
        {
            std::swap(corners.cornerUV[0][lane], corners.cornerUV[3][lane]);
            std::swap(corners.cornerUV[1][lane], corners.cornerUV[2][lane]);
        }
        // A single flip mirrors the image and gives 1. Flipping both ways amounts to a half turn,
        // which keeps the handedness, so it gives -1 like no flip at all.
        tangentSign[lane] = x != y ? 1.0f : -1.0f;
    }
}

namespace
{
void GridCorners(float frame, float tilesX, float tilesY, float invX, float invY, float* u, float* v)
{
    // Frame 5.3 on 4 by 2 tiles: n = 5, row = 1, left = (5 - 4) / 4 = 0.25 and bottom = 1 - 0.5 -
    // 1 / 2 = 0. Row 0 lies at the top, where v reaches 1. Frame 8, one past the end, gives bottom
    // = -0.5, exactly one texture height below tile 0.
    const float n = std::floor(frame);
    const float row = std::floor(frame / tilesX);
    const float left = (n - tilesX * row) / tilesX;
    const float bottom = 1.0f - invY - row / tilesY;
    u[0] = left, v[0] = bottom + invY;
    u[1] = left + invX, v[1] = bottom + invY;
    u[2] = left + invX, v[2] = bottom;
    u[3] = left, v[3] = bottom;
}

void SpriteCorners(const ParticleSpriteRecord& sprite, float* u, float* v)
{
    u[0] = sprite.uMin, v[0] = sprite.vMax;
    u[1] = sprite.uMax, v[1] = sprite.vMax;
    u[2] = sprite.uMax, v[2] = sprite.vMin;
    u[3] = sprite.uMin, v[3] = sprite.vMin;
}

const ParticleSpriteRecord& SpriteAt(const ParticleTextureSheetView& sheet, float index)
{
    // Static because a reference to it is returned; it is the answer for a sheet without sprites.
    static const ParticleSpriteRecord kWhole;
    if (sheet.sprites == nullptr || sheet.spriteCount == 0)
        return kWhole;
    // Negative positions go to the first sprite, and those past the end go to the last.
    const uint32_t i = static_cast<uint32_t>(std::max(index, 0.0f));
    return sheet.sprites[std::min(i, sheet.spriteCount - 1)];
}
} // namespace

void ComputeTextureSheetUVs(const ParticleRenderParams& params, const float framePositions[4], bool wantCurrent,
                            bool wantNext, bool customStreams, const ParticleTextureSheetView& sheet,
                            ParticleUVTables& tables)
{
    // At least one tile each way, so the divisions by the tile counts stay finite.
    const float tilesX = static_cast<float>(std::max(params.TilesX(), 1u));
    const float tilesY = static_cast<float>(std::max(params.TilesY(), 1u));
    const float invX = ReciprocalNewton(tilesX);
    const float invY = ReciprocalNewton(tilesY);
    const float frameCount = static_cast<float>(params.frameCount);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float f = framePositions[lane];
        const float n = std::floor(f);
        float u[4], v[4];
        if (wantCurrent)
        {
            if (sheet.spriteMode)
                SpriteCorners(SpriteAt(sheet, n), u, v);
            else
                GridCorners(f, tilesX, tilesY, invX, invY, u, v);
            for (int corner = 0; corner < 4; ++corner)
                tables.u[corner][lane] = u[corner], tables.v[corner][lane] = v[corner];
        }
        // The next-frame UVs, blend and frame are filled only when both flags are set; otherwise
        // those tables keep what they held.
        if (!wantNext || !customStreams)
            continue;
        // Sprites wrap after the last frame: with 8 frames, n = 7 is followed by 0. The grid
        // branch passes f + 1 on without wrapping.
        if (sheet.spriteMode)
            SpriteCorners(SpriteAt(sheet, n + 1.0f >= frameCount ? 0.0f : n + 1.0f), u, v);
        else
            GridCorners(f + 1.0f, tilesX, tilesY, invX, invY, u, v);
        for (int corner = 0; corner < 4; ++corner)
            tables.nextU[corner][lane] = u[corner], tables.nextV[corner][lane] = v[corner];
        tables.blend[lane] = f - n;
        tables.frame[lane] = f;
    }
}

uint32_t SelectMeshIndex(uint32_t meshCount, const ParticleSystemParticles& particles, size_t index)
{
    // The index array is read only when the particles carry one; the 0 passed otherwise is ignored
    // by the overload below.
    return SelectMeshIndex(meshCount, particles.usesMeshIndex, particles.usesMeshIndex ? particles.meshIndex[index] : 0,
                           particles.randomSeed[index]);
}

uint32_t SelectMeshIndex(uint32_t meshCount, bool hasIndex, int32_t meshIndex, uint32_t randomSeed)
{
    if (hasIndex && meshIndex != ParticleSystemParticles::kNoMeshIndex)
    {
        if (meshCount == 0)
            return 0;
        // With 3 meshes an index of 7 becomes 2 and a negative one becomes 0. kNoMeshIndex does
        // not reach this clamp and leads to the random choice instead.
        return static_cast<uint32_t>(std::clamp<int32_t>(meshIndex, 0, static_cast<int32_t>(meshCount) - 1));
    }
    // Hashes the seed with shifts and xors in wrapping 32-bit arithmetic, so any seed is valid
    // input and the same seed picks the same mesh while meshCount is unchanged.
    const uint32_t s = randomSeed - kMeshChoiceConstant;
    const uint32_t t = s ^ (s << 11);
    const uint32_t x3 = s * 1790253981u + 1900727103u;
    const uint32_t r = x3 ^ (x3 >> 19) ^ t ^ (t >> 8);
    // With no meshes the raw hash is returned, which avoids a modulo by zero but is not a usable
    // index; the explicit branch above returns 0 in that case.
    return meshCount == 0 ? r : r % meshCount;
}
