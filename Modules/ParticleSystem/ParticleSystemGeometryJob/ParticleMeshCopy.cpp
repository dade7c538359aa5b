/*
 * Appends a particle's mesh vertices to an interleaved buffer at a cursor and moves the cursor
 * past them. Copy resolves the mesh's channels through the writer call's cache, gathers them with
 * the transform, colour and texture rectangles into a plan, and runs the CopyVertices variant that
 * suits the stream list. That variant maps vertices in blocks of four and then writes them one by
 * one. The cache keeps its variant and set count from first use, so one cache must serve a single
 * stream list. The caller provides the room; ParticleMeshVertexBytes gives the matching size of a
 * vertex.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshCopy.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/SVDPseudoInverse.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace ParticleMeshCopyCpp
{
using Stream = ParticleSystemVertexStream;

// Given by its bits because it lies 12 float steps below the float nearest 1/3; writing 1.0f /
// 3.0f would change low bits of the results.
constexpr float kThird = std::bit_cast<float>(0x3EAAAA9Fu);
// About 1.00196, a small upward correction applied to the raw reciprocal square root estimate.
constexpr float kEstimateCorrection = std::bit_cast<float>(0x3F804020u);
// Length of the plan's uv and remap arrays and of the cache's uv array in the header. Set counts
// are clamped to it before they index anything, so the three must change together.
constexpr uint32_t kMaxUVSets = 4;
constexpr uint32_t kSheetSets = 6;
// Vertices whose normals and tangents are normalised together, one a 128-bit lane.
constexpr uint32_t kLanes = 4;

// The fixed values an absent channel reads (step 0).
constexpr float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// White leaves the particle colour exact under the copier's product: ((255 + 1) * c) >> 8 is c.
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

using ChannelReader = ParticleMeshChannel;

bool HasChannelAs(const VertexData& data, VertexAttribute channel, VertexFormat format)
{
    const ChannelInfo& info = data.GetChannel(channel);
    return info.IsPresent() && info.format == static_cast<uint8_t>(format);
}

// Channels in another format than the copiers read (Float32, colours UNorm8) count as absent.
ChannelReader ReadChannel(const VertexData& data, VertexAttribute channel, VertexFormat format, const void* fallback)
{
    // The reader starts with step 0, so data + step * v stays on the fallback for every vertex and
    // the mapping needs no test for an absent channel.
    ChannelReader reader;
    reader.data = static_cast<const uint8_t*>(fallback);
    if (!HasChannelAs(data, channel, format) || data.GetData() == nullptr)
        return reader;
    const int32_t c = static_cast<int32_t>(channel);
    // data points at vertex 0's value inside the mesh's own buffer. The reader owns nothing and is
    // good only while that buffer stays in place.
    reader.data = data.GetData() + data.GetChannelOffset(c);
    reader.step = data.GetChannelStride(c);
    return reader;
}

// A missing set reads the nearest lower set the mesh has, else (0, 0).
ChannelReader ReadUVSet(const VertexData& data, uint32_t set)
{
    // The counter is signed so that the loop can end below 0. Asking for set 3 of a mesh with sets
    // 0 and 1 tries 3, then 2, and settles on 1.
    for (int32_t s = static_cast<int32_t>(set); s >= 0; --s)
    {
        // Relies on the UV attributes having consecutive values from UV0 upwards.
        const auto channel = static_cast<VertexAttribute>(static_cast<int32_t>(VertexAttribute::UV0) + s);
        if (HasChannelAs(data, channel, VertexFormat::Float32))
            return ReadChannel(data, channel, VertexFormat::Float32, kZeros);
    }
    return ChannelReader{reinterpret_cast<const uint8_t*>(kZeros), 0};
}

// Scans up to the end marker or kMaxParticleStreams entries. The bound is tested first, so a full
// list without a marker is not read past its end.
bool Lists(const uint8_t* streams, Stream stream)
{
    for (size_t i = 0; i < kMaxParticleStreams && streams[i] != kParticleStreamEnd; ++i)
        if (streams[i] == static_cast<uint8_t>(stream))
            return true;
    return false;
}

// N: k (Ln^-1)^T from the cross products of Ln's columns, or from the SVD pseudo-inverse when Ln is near
// singular; all zero for a transform of (nearly) zero size. k does not change the written directions.
Matrix3x3f ComputeNormalMatrix(const MeshParticleTransform& t)
{
    // Zero is the result for a collapsed transform, such as that of an expired particle, and
    // NormalizeOrZero or NormalizeLanes then turns its directions into zero vectors.
    Matrix3x3f n;
    for (int i = 0; i < 9; ++i)
        n[i] = 0.0f;
    // The mean squared length of the columns. Scaling by its reciprocal root brings them to about
    // unit length, so the determinant test below judges shape and not size: a uniform scale of
    // 0.001 has a determinant of 1e-9 as it stands, but about 1 after scaling.
    const float c = (SqrMagnitude(t.linear[0]) + SqrMagnitude(t.linear[1]) + SqrMagnitude(t.linear[2])) * kThird;
    if (c < 1e-30f)
        return n;
    const float k = ReciprocalSqrtEstimate(c) * kEstimateCorrection;
    const Vector3f a = t.linear[0] * k, b = t.linear[1] * k, d = t.linear[2] * k;
    // These cross products, divided by the determinant, are the columns of Ln's inverse transpose.
    const Vector3f bc = Cross(b, d), ca = Cross(d, a), ab = Cross(a, b);
    const float determinant = Dot(a, bc);
    // The absolute value lets mirrored transforms through, and dividing by the signed determinant
    // keeps their normals on the correct side.
    if (std::fabs(determinant) > 1e-6f)
    {
        // Ln is k times L, so the factor k cancels that scaling and N comes out as about the
        // inverse transpose of L. Stretching x by 2 gives columns of length 0.5, 1 and 1.
        const float s = k / determinant;
        n.SetColumn(0, bc * s);
        n.SetColumn(1, ca * s);
        n.SetColumn(2, ab * s);
        return n;
    }
    // Reached by flattened meshes, for instance with a size of 0 on one axis, where dividing by
    // the determinant would overflow or lose all precision.
    float3x3 ln;
    ln.c0 = Vector4f(a.x, a.y, a.z, 0.0f);
    ln.c1 = Vector4f(b.x, b.y, b.z, 0.0f);
    ln.c2 = Vector4f(d.x, d.y, d.z, 0.0f);
    const float3x3 inverse = SVDPseudoInverse(ln);
    // Row and column are swapped on the read, which transposes the inverse as it is copied.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            n.Get(row, column) = inverse.Get(column, row) * k;
    return n;
}

// Vectors too short to normalise give zero, and so does NaN, since the comparison is then false.
// NormalizeLanes uses the same threshold; the two must stay equal for both builds to agree.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length2 = SqrMagnitude(v);
    return length2 > 1e-30f ? v * ReciprocalSqrtNewton(length2) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Copied by memcpy because a channel's bytes need not be aligned for float.
Vector3f LoadVector(const uint8_t* p)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

// Writes the object's bytes and moves the cursor by its size. An array passed by reference keeps
// its full type, so float[2] moves it by 8 bytes.
template <class T> void Put(uint8_t*& cursor, const T& value)
{
    std::memcpy(cursor, &value, sizeof(T));
    cursor += sizeof(T);
}

void PutVector(uint8_t*& cursor, const Vector3f& v)
{
    const float values[3] = {v.x, v.y, v.z};
    Put(cursor, values);
}

// Per set: the texture rectangle the set's coordinates are mapped into, and set 1's z and w.
struct SetRemap
{
    // The defaults map a coordinate to itself, which is what a set without a sheet frame needs.
    float uMin = 0.0f, vMin = 0.0f, width = 1.0f, height = 1.0f;
};

// All that the vertex loop needs for one particle, held by value so that the loop can work on a
// local copy. The channel readers still point into the mesh or at the fixed values.
struct CopyPlan
{
    ChannelReader position, normal, tangent, color;
    ChannelReader uv[kMaxUVSets];
    SetRemap remap[kMaxUVSets];
    // Both stay 0 unless the sheet remaps set 1; the default layout writes them after that set's u
    // and v.
    float setOneZ = 0.0f, setOneW = 0.0f;
    uint32_t uvSets = 0;
    uint32_t vertexCount = 0;
    Matrix3x3f normalMatrix;
    uint8_t colorBytes[4] = {255, 255, 255, 255};
};

// Turns the particle's frame value into a rectangle for each set in the mask. With 16 frames on 4
// by 4 tiles, a value of 0.34375 gives f = 5.5: set 0 shows frame 5, set 1 shows frame 6, and set
// 1 carries z = 0.5 and w = 5.5.
void RemapSheetSets(const ParticleMeshSheetArgs& args, size_t particle, CopyPlan& plan)
{
    const ParticleRenderParams& params = args.params;
    const uint32_t mask = (params.flags >> ParticleRenderFlags::kUVChannelMaskShift) & ParticleRenderFlags::kUVChannelMask;
    const float frameValue = args.frameValues != nullptr ? args.frameValues[particle] : 0.0f;
    const float f = static_cast<float>(params.frameCount) * frameValue;
    const float whole = std::trunc(f);
    // At least one tile each way, since both counts are used as divisors.
    const uint32_t tilesX = std::max(params.TilesX(), 1u);
    const uint32_t tilesY = std::max(params.TilesY(), 1u);
    for (uint32_t set = 0; set < std::min(plan.uvSets, kSheetSets); ++set)
    {
        if ((mask & (1u << set)) == 0)
            continue;
        // Clamped at 0 before the cast because converting a negative float to unsigned is
        // undefined.
        uint32_t index = static_cast<uint32_t>(std::max(whole, 0.0f)) + (set != 0 ? 1u : 0u);
        SetRemap& r = plan.remap[set];
        if (args.sheet.spriteMode)
        {
            // Without sprites the set keeps the identity rectangle, and set 1 also keeps z and w
            // at 0.
            if (args.sheet.sprites == nullptr || args.sheet.spriteCount == 0)
                continue;
            // On the last sprite the next frame is that sprite again, not one past the table.
            index = std::min(index, args.sheet.spriteCount - 1);
            const ParticleSpriteRecord& sprite = args.sheet.sprites[index];
            r = SetRemap{sprite.uMin, sprite.vMin, sprite.uMax - sprite.uMin, sprite.vMax - sprite.vMin};
        }
        else
        {
            // Frames run left to right and then down from the top, while v grows upwards, hence
            // the row is taken off 1 - 1/ty. Frame 5 of 4 by 4 tiles is column 1, row 1, so its
            // rectangle starts at u = 0.25, v = 0.5.
            const float column = static_cast<float>(index % tilesX);
            const float row = static_cast<float>(index / tilesX);
            const float tx = static_cast<float>(tilesX), ty = static_cast<float>(tilesY);
            r = SetRemap{column / tx, 1.0f - 1.0f / ty - row / ty, 1.0f / tx, 1.0f / ty};
        }
        if (set == 1)
        {
            plan.setOneZ = f - whole;
            plan.setOneW = f;
        }
    }
}

// The mesh's channels, read again only when the mesh is not the one the cache holds.
const ParticleMeshCopyCache& ResolveChannels(const VertexData& data, uint32_t uvSets, ParticleMeshCopyCache& cache)
{
    // The mesh is known by its address alone, so its data must not change while the cache is in
    // use. The set count also stays as it was when the mesh was read.
    if (cache.mesh == &data)
        return cache;
    cache.mesh = &data;
    cache.vertexCount = data.GetVertexCount();
    cache.position = ReadChannel(data, VertexAttribute::Position, VertexFormat::Float32, kZeros);
    cache.normal = ReadChannel(data, VertexAttribute::Normal, VertexFormat::Float32, kZeros);
    cache.tangent = ReadChannel(data, VertexAttribute::Tangent, VertexFormat::Float32, kZeros);
    cache.color = ReadChannel(data, VertexAttribute::Color, VertexFormat::UNorm8, kWhite);
    cache.uvSets = std::min(uvSets, kMaxUVSets);
    for (uint32_t set = 0; set < cache.uvSets; ++set)
        cache.uv[set] = ReadUVSet(data, set);
    return cache;
}

// Each particle starts from a fresh plan, so a sheet rectangle of the particle before cannot carry
// over. The normal matrix is worked out here once and not per vertex.
CopyPlan MakeCopyPlan(const ParticleMeshCopyCache& channels, const MeshParticleTransform& transform, ColorRGBA32 color)
{
    CopyPlan plan;
    plan.vertexCount = channels.vertexCount;
    plan.position = channels.position;
    plan.normal = channels.normal;
    plan.tangent = channels.tangent;
    plan.color = channels.color;
    plan.uvSets = channels.uvSets;
    for (uint32_t set = 0; set < plan.uvSets; ++set)
        plan.uv[set] = channels.uv[set];
    plan.normalMatrix = ComputeNormalMatrix(transform);
    std::memcpy(plan.colorBytes, &color, sizeof(plan.colorBytes));
    return plan;
}

// The per-particle fields of the custom record: Velocity (oriented by B), Speed and Center.
void FillRecordOnce(const ParticleMeshCopyArgs& args, size_t i, const MeshParticleTransform& t, uint8_t* record)
{
    // These values are the same for the whole mesh, so they are placed once, before the vertex
    // loop. CopyVertices then overwrites only the UV and vertex index fields of the same record.
    const ParticleStreamPlan& plan = *args.plan;
    const ParticleSystemParticles& p = args.particles;
    Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
               p.velocity[2][i] + p.animatedVelocity[2][i]);
    if (p.usesVelocityScale)
        v = v * p.velocityScale[i];
    // The basis holds rotation without size, so a large particle does not report a larger
    // velocity.
    const Vector3f oriented = t.basis[0] * v.x + t.basis[1] * v.y + t.basis[2] * v.z;
    // A negative offset marks a stream that the layout does not hold.
    auto place = [&](Stream stream, const void* value, size_t bytes) {
        if (plan.Offset(stream) >= 0)
            std::memcpy(record + plan.Offset(stream), value, bytes);
    };
    const float velocity[3] = {oriented.x, oriented.y, oriented.z};
    const float speed = std::sqrt(SqrMagnitude(oriented));
    const float center[3] = {t.translation.x, t.translation.y, t.translation.z};
    place(Stream::Velocity, velocity, sizeof(velocity));
    place(Stream::Speed, &speed, sizeof(speed));
    place(Stream::Center, center, sizeof(center));
}

// Reads one set's coordinates and maps 0 to 1 onto the set's rectangle. With uMin 0.25 and width
// 0.25, u = 0.5 becomes 0.375.
void ReadUV(const CopyPlan& plan, uint32_t set, uint32_t vertex, float (&uv)[2])
{
    std::memcpy(uv, plan.uv[set].data + static_cast<size_t>(plan.uv[set].step) * vertex, sizeof(uv));
    const SetRemap& r = plan.remap[set];
    uv[0] = r.uMin + r.width * uv[0];
    uv[1] = r.vMin + r.height * uv[1];
}

// The mapped position, normal and tangent (x, y, z, unused) of up to four vertices, one vertex a row.
struct MappedBlock
{
    // The 16-byte alignment is required by the aligned stores in StoreRows.
    alignas(16) float position[kLanes][4];
    alignas(16) float normal[kLanes][4];
    alignas(16) float tangent[kLanes][4];
};

#if defined(__SSE__)
// A 3x3 matrix column-major and a move, each element broadcast to the four lanes.
struct LaneMatrix
{
    // Element (row r, column c) is at m[c * 3 + r].
    __m128 m[9];
    __m128 move[3];
};

LaneMatrix Broadcast(const float (&m)[9], const Vector3f& move)
{
    LaneMatrix lanes;
    for (int k = 0; k < 9; ++k)
        lanes.m[k] = _mm_set1_ps(m[k]);
    lanes.move[0] = _mm_set1_ps(move.x), lanes.move[1] = _mm_set1_ps(move.y), lanes.move[2] = _mm_set1_ps(move.z);
    return lanes;
}
#endif

// What MapBlock reads: the mesh's channels and the particle's transform and normal matrix (broadcast
// once a particle where four lanes map them).
struct BlockSource
{
    BlockSource(const CopyPlan& plan, const MeshParticleTransform& t)
        : position(plan.position), normal(plan.normal), tangent(plan.tangent), transform(t),
          normalMatrix(plan.normalMatrix)
    {
#if defined(__SSE__)
        const float l[9] = {t.linear[0].x, t.linear[0].y, t.linear[0].z, t.linear[1].x, t.linear[1].y,
                            t.linear[1].z, t.linear[2].x, t.linear[2].y, t.linear[2].z};
        linearLanes = Broadcast(l, t.translation);
        // Directions take no translation, so the move is zero, and MapBlock does not add it for
        // them.
        normalLanes = Broadcast(plan.normalMatrix.m_Data, Vector3f(0.0f, 0.0f, 0.0f));
#endif
    }
    ChannelReader position, normal, tangent;
    // Held by reference: the transform and the plan that owns the normal matrix must outlive this
    // object.
    const MeshParticleTransform& transform;
    const Matrix3x3f& normalMatrix;
#if defined(__SSE__)
    LaneMatrix linearLanes, normalLanes;
#endif
};

#if defined(__SSE__)
// (x, y, z, 0) from three floats at p.
[[gnu::always_inline]] inline __m128 LoadThree(const uint8_t* p)
{
    // Two floats and then one are loaded, 12 bytes in total. A four-float load could read past the
    // end of the mesh data at its last vertex.
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    float z;
    std::memcpy(&z, p + 8, sizeof(z));
    return _mm_movelh_ps(xy, _mm_set_ss(z));
}

// Lanes x, y, z of up to four vertices' vectors of a channel; the lanes past count repeat the last vertex.
[[gnu::always_inline]] inline void GatherLanes(const ChannelReader& channel, uint32_t first, uint32_t count, __m128& x,
                                               __m128& y, __m128& z)
{
    // count must be at least 1, or count - 1 wraps. For a mesh of 6 vertices the second block has
    // first 4 and count 2 and loads vertices 4, 5, 5, 5, so no lane reads beyond the mesh.
    __m128 rows[kLanes];
    for (uint32_t lane = 0; lane < kLanes; ++lane)
        rows[lane] = LoadThree(channel.data + static_cast<size_t>(channel.step) * (first + std::min(lane, count - 1)));
    // Turns one vertex per register into one component per register; the fourth register then
    // holds only zeros.
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    x = rows[0], y = rows[1], z = rows[2];
}

// m times the lanes' vectors, each component summed in MultiplyVector3's order.
[[gnu::always_inline]] inline void MapLanes(const LaneMatrix& m, __m128& x, __m128& y, __m128& z)
{
    auto row = [&](int r) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.m[r], x), _mm_mul_ps(m.m[r + 3], y)), _mm_mul_ps(m.m[r + 6], z));
    };
    // All three rows are computed before x, y and z are overwritten, because each row needs the
    // old values.
    const __m128 mx = row(0), my = row(1), mz = row(2);
    x = mx, y = my, z = mz;
}

// Each lane normalised as NormalizeOrZero does one vector: the same sums in the same order, the same
// estimate and Newton steps, so each lane holds the bits of the one-at-a-time result. Four at once hide
// the steps' dependent latency.
[[gnu::always_inline]] inline void NormalizeLanes(__m128& x, __m128& y, __m128& z)
{
    const __m128 length2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
    // The estimate is coarse, and each Newton step below roughly squares its relative error. For a
    // squared length of 4, a guess of 0.49 becomes about 0.4997 and then 0.4999997.
    const __m128 estimate = _mm_rsqrt_ps(length2);
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
    __m128 r = estimate;
    for (int step = 0; step < 2; ++step)
        r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, length2), r), r)));
    // An infinite length keeps the estimate unrefined, as ReciprocalSqrtNewton does (the step makes NaN).
    const __m128 infinite = _mm_cmpeq_ps(length2, _mm_set1_ps(std::numeric_limits<float>::infinity()));
    r = _mm_or_ps(_mm_and_ps(infinite, estimate), _mm_andnot_ps(infinite, r));
    // The mask also clears the NaN that a zero vector makes, from 0 times the infinite estimate.
    const __m128 kept = _mm_cmpgt_ps(length2, _mm_set1_ps(1e-30f));
    x = _mm_and_ps(kept, _mm_mul_ps(x, r));
    y = _mm_and_ps(kept, _mm_mul_ps(y, r));
    z = _mm_and_ps(kept, _mm_mul_ps(z, r));
}

[[gnu::always_inline]] inline void StoreRows(__m128 x, __m128 y, __m128 z, float (&rows)[kLanes][4])
{
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _mm_store_ps(rows[0], x);
    _mm_store_ps(rows[1], y);
    _mm_store_ps(rows[2], z);
    _mm_store_ps(rows[3], w);
}

// Vertices first to first + count - 1 mapped four at once, one a 128-bit lane: the position by L and T,
// the normal and tangent by N and normalised, each lane the bits of the one-vertex formulae below.
template <bool kNormal, bool kTangent>
[[gnu::always_inline]] inline void MapBlock(const BlockSource& source, uint32_t first, uint32_t count,
                                            MappedBlock& block)
{
    __m128 x, y, z;
    GatherLanes(source.position, first, count, x, y, z);
    MapLanes(source.linearLanes, x, y, z);
    const __m128(&move)[3] = source.linearLanes.move;
    // The translation is added after the three products are summed, the order of the scalar
    // formula; another order could change the low bits.
    StoreRows(_mm_add_ps(x, move[0]), _mm_add_ps(y, move[1]), _mm_add_ps(z, move[2]), block.position);
    if constexpr (kNormal)
    {
        GatherLanes(source.normal, first, count, x, y, z);
        MapLanes(source.normalLanes, x, y, z);
        NormalizeLanes(x, y, z);
        StoreRows(x, y, z, block.normal);
    }
    if constexpr (kTangent)
    {
        // Only x, y and z are mapped here. CopyVertices takes the tangent's w straight from the
        // mesh.
        GatherLanes(source.tangent, first, count, x, y, z);
        MapLanes(source.normalLanes, x, y, z);
        NormalizeLanes(x, y, z);
        StoreRows(x, y, z, block.tangent);
    }
}
#else
// The same contract without SSE, one vertex at a time. Rows from count on are left unset, and
// CopyVertices reads only the first count rows.
template <bool kNormal, bool kTangent>
void MapBlock(const BlockSource& source, uint32_t first, uint32_t count, MappedBlock& block)
{
    const MeshParticleTransform& t = source.transform;
    auto put = [](const Vector3f& v, float (&row)[4]) { row[0] = v.x, row[1] = v.y, row[2] = v.z; };
    for (uint32_t lane = 0; lane < count; ++lane)
    {
        const uint32_t v = first + lane;
        const Vector3f p = LoadVector(source.position.data + static_cast<size_t>(source.position.step) * v);
        put(t.linear[0] * p.x + t.linear[1] * p.y + t.linear[2] * p.z + t.translation, block.position[lane]);
        if constexpr (kNormal)
            put(NormalizeOrZero(source.normalMatrix.MultiplyVector3(
                    LoadVector(source.normal.data + static_cast<size_t>(source.normal.step) * v))),
                block.normal[lane]);
        if constexpr (kTangent)
            put(NormalizeOrZero(source.normalMatrix.MultiplyVector3(
                    LoadVector(source.tangent.data + static_cast<size_t>(source.tangent.step) * v))),
                block.tangent[lane]);
    }
}
#endif

// The cursor and the plan are copied into locals: the byte stores could alias either through a
// reference, which made every store reload them.
template <bool kNormal, bool kTangent, bool kColor>
void CopyVertices(const CopyPlan& sharedPlan, const ParticleMeshCopyArgs& args, const MeshParticleTransform& transform,
                  uint8_t* record, uint8_t*& cursor)
{
    const CopyPlan plan = sharedPlan;
    // Built from the local plan, since it keeps a reference to that plan's normal matrix.
    const BlockSource source(plan, transform);
    // Null selects the default layout; otherwise each vertex ends with a copy of the record.
    const ParticleStreamPlan* streamPlan = record != nullptr ? args.plan : nullptr;
    const uint32_t recordBytes = args.settings.customStreamBytes;
    uint8_t* out = cursor;
    // A mesh without colours reads one fixed colour (step 0): its product with the particle's is the same
    // for every vertex.
    uint8_t fixedColor[4] = {};
    // Adding 1 before the shift makes 255 act as one without a division: 128 times 200 gives (129
    // * 200) >> 8 = 100, and 0 stays 0.
    if (plan.color.step == 0)
        for (int c = 0; c < 4; ++c)
            fixedColor[c] = static_cast<uint8_t>(((plan.color.data[c] + 1u) * plan.colorBytes[c]) >> 8);
    MappedBlock block;
    for (uint32_t first = 0; first < plan.vertexCount; first += kLanes)
    {
        // The last block may be short: 10 vertices go as 4, 4 and 2.
        const uint32_t count = std::min(kLanes, plan.vertexCount - first);
        MapBlock<kNormal, kTangent>(source, first, count, block);
        for (uint32_t lane = 0; lane < count; ++lane)
        {
            const uint32_t v = first + lane;
            // Only 12 of the row's 16 bytes are data; the fourth float is padding and must not
            // reach the output.
            std::memcpy(out, block.position[lane], 12);
            out += 12;
            if constexpr (kNormal)
            {
                std::memcpy(out, block.normal[lane], 12);
                out += 12;
            }
            if constexpr (kTangent)
            {
                std::memcpy(out, block.tangent[lane], 12);
                // The w component passes through unmapped. Where the mesh has no tangents it comes
                // from the fourth of the fixed zeros.
                std::memcpy(out + 12, plan.tangent.data + static_cast<size_t>(plan.tangent.step) * v + 12, 4);
                out += 16;
            }
            if constexpr (kColor)
            {
                uint8_t color[4];
                std::memcpy(color, fixedColor, sizeof(color));
                if (plan.color.step != 0)
                {
                    const uint8_t* source = plan.color.data + static_cast<size_t>(plan.color.step) * v;
                    for (int c = 0; c < 4; ++c)
                        color[c] = static_cast<uint8_t>(((source[c] + 1u) * plan.colorBytes[c]) >> 8);
                }
                Put(out, color);
            }
            if (streamPlan != nullptr)
            {
                // Only fields that differ from vertex to vertex are renewed in the record; the
                // rest stays from the staging and FillRecordOnce.
                for (uint32_t set = 0; set < plan.uvSets; ++set)
                {
                    const auto setStream = static_cast<Stream>(static_cast<uint8_t>(Stream::UV) + set);
                    const int16_t offset = streamPlan->Offset(setStream);
                    if (offset < 0)
                        continue;
                    float uv[2];
                    ReadUV(plan, set, v, uv);
                    std::memcpy(record + offset, uv, sizeof(uv));
                }
                if (streamPlan->Offset(Stream::VertexIndex) >= 0)
                {
                    // Counts within this mesh, so it starts again at 0 for each particle.
                    const float index = static_cast<float>(v);
                    std::memcpy(record + streamPlan->Offset(Stream::VertexIndex), &index, sizeof(index));
                }
                // Has to follow the writes above, because the record is reused for the next
                // vertex.
                std::memcpy(out, record, recordBytes);
                out += recordBytes;
                continue;
            }
            for (uint32_t set = 0; set < plan.uvSets; ++set)
            {
                float uv[2];
                ReadUV(plan, set, v, uv);
                Put(out, uv);
                // Set 1 takes four floats in this layout. ParticleMeshVertexBytes counts 16 bytes
                // for it, and the two must agree.
                if (set == 1)
                {
                    const float zw[2] = {plan.setOneZ, plan.setOneW};
                    Put(out, zw);
                }
            }
        }
    }
    cursor = out;
}

using VertexCopier = void (*)(const CopyPlan&, const ParticleMeshCopyArgs&, const MeshParticleTransform&, uint8_t*,
                              uint8_t*&);

// The variant by the written normal, tangent and colour, so the vertex loop carries no such branch;
// chosen once a writer call.
VertexCopier ChooseCopier(const uint8_t* streams, ParticleMeshCopyCache& cache)
{
    // The position in the table is the bit pattern built below: 1 for normals, 2 for tangents, 4
    // for colours. Normals with colours give 5, the entry <true, false, true>.
    static constexpr VertexCopier kCopiers[8] = {
        &CopyVertices<false, false, false>, &CopyVertices<true, false, false>, &CopyVertices<false, true, false>,
        &CopyVertices<true, true, false>,   &CopyVertices<false, false, true>, &CopyVertices<true, false, true>,
        &CopyVertices<false, true, true>,   &CopyVertices<true, true, true>,
    };
    if (cache.variant < 0)
        cache.variant = (Lists(streams, Stream::Normal) ? 1 : 0) | (Lists(streams, Stream::Tangent) ? 2 : 0) |
                        (Lists(streams, Stream::Color) ? 4 : 0);
    return kCopiers[cache.variant];
}

void Copy(const ParticleMeshEntry& mesh, size_t particle, ColorRGBA32 color, const ParticleMeshCopyArgs& args,
          const ParticleMeshSheetArgs* sheet, const MeshParticleTransform& transform, uint8_t* record, uint8_t*& cursor)
{
    // An entry without vertex data leaves the cursor and the record untouched.
    if (mesh.vertexData == nullptr)
        return;
    const ParticleMeshCopyCache& channels = ResolveChannels(*mesh.vertexData, args.settings.meshUVSets, args.cache);
    // The rectangles and the per-particle record fields must be in place before the copier runs,
    // as it reads both for each vertex.
    CopyPlan plan = MakeCopyPlan(channels, transform, color);
    if (sheet != nullptr)
        RemapSheetSets(*sheet, particle, plan);
    if (record != nullptr && args.plan != nullptr)
        FillRecordOnce(args, particle, transform, record);
    ChooseCopier(args.settings.streams, args.cache)(plan, args, transform, record, cursor);
}
} // namespace ParticleMeshCopyCpp

void CopyParticleMesh(const ParticleMeshEntry& mesh, size_t particle, ColorRGBA32 color, const ParticleMeshCopyArgs& args,
                      const MeshParticleTransform& transform, uint8_t* record, uint8_t*& cursor)
{
    using namespace ParticleMeshCopyCpp;
    Copy(mesh, particle, color, args, nullptr, transform, record, cursor);
}

void CopyParticleMeshWithTextureSheet(const ParticleMeshEntry& mesh, size_t particle, ColorRGBA32 color,
                                      const ParticleMeshCopyArgs& args, const ParticleMeshSheetArgs& sheet,
                                      const MeshParticleTransform& transform, uint8_t* record, uint8_t*& cursor)
{
    using namespace ParticleMeshCopyCpp;
    Copy(mesh, particle, color, args, &sheet, transform, record, cursor);
}

// Must match what CopyVertices writes, as buffers are sized by it. Position counts whether listed
// or not. Normals, colours and two sets in the default layout take 12 + 12 + 4 + 8 + 16 = 52
// bytes.
uint32_t ParticleMeshVertexBytes(const uint8_t* streams, uint32_t uvSets, bool customStreams, uint32_t recordBytes)
{
    using namespace ParticleMeshCopyCpp;
    uint32_t bytes = 12;
    bytes += Lists(streams, Stream::Normal) ? 12 : 0;
    bytes += Lists(streams, Stream::Tangent) ? 16 : 0;
    bytes += Lists(streams, Stream::Color) ? 4 : 0;
    // With custom streams the texture coordinates are inside the record, so the sets are not
    // counted again.
    if (customStreams)
        return bytes + recordBytes;
    for (uint32_t set = 0; set < std::min(uvSets, kMaxUVSets); ++set)
        bytes += set == 1 ? 16 : 8;
    return bytes;
}
