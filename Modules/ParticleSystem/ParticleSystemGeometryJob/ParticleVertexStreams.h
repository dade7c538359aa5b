#pragma once
// The particle vertex streams: ids, sizes, and the per-particle steps every quad and mesh writer
// shares (the custom-stream staging rows, the random flip, the texture-sheet UVs, the mesh choice).
// The byte layout written here is the GPU vertex layout the renderer's vertex format describes.
// Pure functions over the job's own buffers; any thread.
#include "Runtime/Math/ColorRGBA32.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;
struct ParticleRenderParams;
struct ParticleJobScratch;
struct ParticleMeshTable;

enum class ParticleSystemVertexStream : uint8_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    UV = 4,
    UV2 = 5,
    UV3 = 6,
    UV4 = 7,
    AnimationBlend = 8,
    AnimationFrame = 9,
    Center = 10,
    VertexIndex = 11,
    SizeX = 12,
    SizeXY = 13,
    SizeXYZ = 14,
    Rotation = 15,
    Rotation3D = 16,
    RotationSpeed = 17,
    RotationSpeed3D = 18,
    Velocity = 19,
    Speed = 20,
    NormalizedAge = 21,
    InverseStartLifetime = 22,
    StableRandomX = 23,
    StableRandomXY = 24,
    StableRandomXYZ = 25,
    StableRandomXYZW = 26,
    VaryingRandomX = 27,
    VaryingRandomXY = 28,
    VaryingRandomXYZ = 29,
    VaryingRandomXYZW = 30,
    Custom1X = 31,
    Custom1XY = 32,
    Custom1XYZ = 33,
    Custom1XYZW = 34,
    Custom2X = 35,
    Custom2XY = 36,
    Custom2XYZ = 37,
    Custom2XYZW = 38,
    NoiseSumX = 39,
    NoiseSumXY = 40,
    NoiseSumXYZ = 41,
    NoiseImpulseX = 42,
    NoiseImpulseXY = 43,
    NoiseImpulseXYZ = 44,
    MeshIndex = 45,
    End = 46, // ends a list
};

// A stream list: ids followed by End, so at most 46 entries in 47 bytes.
inline constexpr size_t kParticleStreamListBytes = 47;
inline constexpr size_t kMaxParticleStreams = 46;
inline constexpr uint8_t kParticleStreamEnd = static_cast<uint8_t>(ParticleSystemVertexStream::End);

// Bytes one stream takes in a vertex; 0 for End and for ids past it.
uint32_t ParticleStreamBytes(uint8_t id);
// Floats of the streams past Color that are not UV sets (the texture-coordinate packing); 0 otherwise.
uint32_t ParticleStreamFloatCount(uint8_t id);

// Where each listed stream lives: ids 0-3 (and UV sets a mesh writer copies itself) are written
// directly into the vertex; every other listed stream has a byte offset in the staging row.
struct ParticleStreamPlan
{
    static constexpr int16_t kNotListed = -1;
    static constexpr int16_t kDirect = -2;
    int16_t location[kParticleStreamEnd] = {};
    uint32_t rowBytes = 0;

    bool Has(ParticleSystemVertexStream stream) const { return location[static_cast<uint8_t>(stream)] != kNotListed; }
    int16_t Offset(ParticleSystemVertexStream stream) const { return location[static_cast<uint8_t>(stream)]; }
};

// The staging row bytes of a stream list: what FillCustomStreamStaging will lay out, without logging.
uint32_t ParticleStreamRowBytes(const uint8_t* streams, bool uvStreamsDirect);

// Clears the plan and fills the staging rows (rowBytes each, one per particle rounded up to four) with
// the per-particle values of every listed stream but 0-3 and the per-corner ones (UV, UV2, Center,
// VertexIndex, Velocity, Speed), whose row offsets it records. An id past End logs "Unexpected Particle
// System vertex stream (%d)" and takes no bytes. uvStreamsDirect: the mesh writers copy UV sets
// themselves, so UV-UV4 get no row space.
void FillCustomStreamStaging(const uint8_t* streams, uint8_t* staging, uint32_t rowBytes, bool rotation3D,
                             const ParticleRenderParams& params, const ParticleMeshTable* meshes,
                             const ParticleSystemParticles& particles, const ParticleJobScratch& scratch,
                             ParticleStreamPlan& plan, bool uvStreamsDirect);

// Per lane the UV corner index of each corner: cornerUV[corner][lane].
struct ParticleCornerTable
{
    int32_t cornerUV[4][4];
};

// Flips lanes by the particle's random draws against flip x and y: corner UV indices swap (x: 1 0 3 2;
// y: 0<->3, 1<->2), and with x the tangent copies of corners 0 and 1 swap (cornerCopies[corner][axis][lane],
// may be null). Returns the tangent sign per lane: +1 when exactly one flip applied, else -1.
void ApplyRandomFlip(float flipX, float flipY, const uint32_t seeds[4], ParticleCornerTable& corners,
                     float (*cornerCopies)[3][4], float tangentSign[4]);

// The texture sheet as the writers see it: grid tiles, or sprite rectangles. One grid frame until the
// texture-sheet module fills it during the job set-up.
struct ParticleSpriteRecord
{
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
    float pivotX = 0.0f, pivotY = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
};
struct ParticleTextureSheetView
{
    bool spriteMode = false;
    const ParticleSpriteRecord* sprites = nullptr;
    uint32_t spriteCount = 0;
};

// Per corner, per lane: u and v (and, for the next frame, blend and frame position).
struct ParticleUVTables
{
    float u[4][4], v[4][4];
    float nextU[4][4], nextV[4][4], blend[4], frame[4];
};
// framePositions: frame count x frame value per lane.
void ComputeTextureSheetUVs(const ParticleRenderParams& params, const float framePositions[4], bool wantCurrent,
                            bool wantNext, bool customStreams, const ParticleTextureSheetView& sheet,
                            ParticleUVTables& tables);

// The mesh a particle draws: its explicit index (clamped) when it has one, else a random choice.
uint32_t SelectMeshIndex(uint32_t meshCount, const ParticleSystemParticles& particles, size_t index);
// The same choice from the particle's values: meshIndex counts only with hasIndex and when it is not the
// particles' kNoMeshIndex.
uint32_t SelectMeshIndex(uint32_t meshCount, bool hasIndex, int32_t meshIndex, uint32_t randomSeed);
