/*
 * Turns particles into quad vertices in groups of four, sixteen vertices a group.
 * CompleteQuadRenderParams must have set the normal blend before a group is written. Fetch gathers
 * four particles into lanes, the caller adds corners, centre and normal axes, and Write turns the
 * lanes into vertex bytes and advances the cursor. Colours, frame values and draw order come from
 * a ParticleJobScratch that the writer only reads. With custom vertex streams, AllocateStaging has
 * to run before the first Write, since it fills the stream plan and the row per particle that
 * Write completes and copies; otherwise a fixed 36-byte layout is written.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleLanes4.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ParticleQuadGroupDetail
{
// The threshold is on the squared length, so vectors shorter than about 1e-15 give the fallback
// instead of a huge or infinite scale. A NaN length fails the comparison and gives the fallback
// too.
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float length2 = SqrMagnitude(v);
    return length2 > 1e-30f ? v * ReciprocalSqrtNewton(length2) : fallback;
}
} // namespace ParticleQuadGroupDetail

using ParticleQuadGroupDetail::NormalizeOr;

namespace
{
// UVs by corner, c0 to c3: (0,1), (1,1), (1,0), (0,0). They are looked up through the corner
// table, so a flip swaps UVs and leaves these values alone.
constexpr float kDefaultU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kDefaultV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
// Position 12, normal 12, colour 4 and UV 8 bytes. StoreDefaultGroup and the plain path in Write
// both lay out these 36 bytes, so a layout change has to be made in both.
constexpr size_t kDefaultVertexBytes = 36;

// Copies by memcpy because the cursor may not be aligned for T, then steps past the value.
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

#if defined(__SSE2__)
// The sixteen vertices of a group in the default layout (position, normal, colour, UV: 36 bytes),
// lane by lane, corners c0 to c3, normals as [corner][axis][lane]: each corner's four vertices by two
// 4x4 transposes and full-width stores. Lanes are gathered into registers one value at a time (a
// wide load of values just stored one by one would wait for the stores); colours move as bits.
void StoreDefaultGroup(const QuadLane* lanes, const float (&normals)[4][3][4], const ParticleCornerTable& table,
                       const ParticleUVTables& uvs, const uint32_t (&colors)[4], uint8_t* output)
{
    const __m128 color =
        _mm_castsi128_ps(_mm_setr_epi32(static_cast<int32_t>(colors[0]), static_cast<int32_t>(colors[1]),
                                        static_cast<int32_t>(colors[2]), static_cast<int32_t>(colors[3])));
    for (int corner = 0; corner < 4; ++corner)
    {
        // Gathers one axis of this corner across the four lanes, which is the column form the
        // transposes need.
        auto axis = [lanes, corner](int a) {
            return _mm_setr_ps(lanes[0].corners[corner][a], lanes[1].corners[corner][a], lanes[2].corners[corner][a],
                               lanes[3].corners[corner][a]);
        };
        const int32_t(&uv)[4] = table.cornerUV[corner];
        // Before the transpose each register holds one component for four lanes; after it, a0 to
        // a3 each hold one lane's position x, y, z and normal x, bytes 0 to 15 of its vertex.
        __m128 a0 = axis(0), a1 = axis(1), a2 = axis(2), a3 = _mm_loadu_ps(normals[corner][0]);
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        __m128 b0 = _mm_loadu_ps(normals[corner][1]), b1 = _mm_loadu_ps(normals[corner][2]);
        // The second transpose gives normal y, normal z, colour and u for bytes 16 to 31. Each
        // lane has its own corner index into the UV tables, because flips are drawn per particle.
        __m128 b2 = color, b3 = _mm_setr_ps(uvs.u[uv[0]][0], uvs.u[uv[1]][1], uvs.u[uv[2]][2], uvs.u[uv[3]][3]);
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
        const __m128 first[4] = {a0, a1, a2, a3};
        const __m128 second[4] = {b0, b1, b2, b3};
        for (int lane = 0; lane < 4; ++lane)
        {
            // Vertices are ordered by lane, then corner: lane 2, corner 1 is vertex 9, at byte
            // 324.
            uint8_t* vertex = output + static_cast<size_t>(lane * 4 + corner) * kDefaultVertexBytes;
            _mm_storeu_ps(reinterpret_cast<float*>(vertex), first[lane]);
            _mm_storeu_ps(reinterpret_cast<float*>(vertex + 16), second[lane]);
            // The two 16-byte stores end at byte 32, so v goes in alone; a third full store would
            // run into the next vertex and, for the last one, past the group.
            std::memcpy(vertex + 32, &uvs.v[uv[lane]][lane], sizeof(float));
        }
    }
}
#endif
} // namespace

// One zeroed block holds all arrays, and the ones not asked for keep their initial pointers.
// Counts are rounded up to four so that whole groups can be read: 5 particles get 8 entries.
// Colours come first; with 4-byte colours they take a multiple of 16 bytes, which keeps the frame
// values after them 16-byte aligned.
ParticleJobScratch::ParticleJobScratch(size_t particleCount, bool withFrameValues, bool withDrawOrder)
    : count(particleCount), roundedCount(RoundUpParticles(particleCount, 4))
{
    const size_t colorBytes = roundedCount * sizeof(ColorRGBA32);
    const size_t frameBytes = withFrameValues ? roundedCount * sizeof(float) : 0;
    const size_t orderBytes = withDrawOrder ? roundedCount * sizeof(ParticleDrawPair) : 0;
    const size_t total = colorBytes + frameBytes + orderBytes;
    if (total == 0)
        return;
    m_Block = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, total, 16);
    std::memset(m_Block, 0, total);
    uint8_t* cursor = static_cast<uint8_t*>(m_Block);
    colors = reinterpret_cast<ColorRGBA32*>(cursor);
    cursor += colorBytes;
    if (withFrameValues)
        frameValues = reinterpret_cast<float*>(cursor);
    cursor += frameBytes;
    if (withDrawOrder)
        drawOrder = reinterpret_cast<ParticleDrawPair*>(cursor);
}

ParticleJobScratch::~ParticleJobScratch()
{
    if (m_Block != nullptr)
        QUARN_FREE(kMemTempJobAlloc, m_Block);
}

// Call once per set of parameters: cameraVelocity is rotated in place, so a second call would
// rotate it again.
void CompleteQuadRenderParams(ParticleRenderParams& params, const ParticleRendererSettingsCopy& settings)
{
    const Matrix3x3f& r = params.viewRotation;
    params.cameraVelocity = r.MultiplyVector3(params.cameraVelocity);
    Vector3f a(-1.0f, 0.0f, 0.0f);
    Vector3f b(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == ParticleRenderMode::VerticalBillboard)
    {
        b = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f c = r.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        // (c.z, 0, -c.x) is horizontal and at right angles to c. If c points straight up or down
        // both terms vanish and the axis becomes zero.
        a = NormalizeOr(Vector3f(c.z, 0.0f, -c.x), Vector3f(0.0f, 0.0f, 0.0f));
    }
    params.quadAxisA = r.MultiplyVector3(a);
    params.quadAxisB = r.MultiplyVector3(b);
    const float blendScale = settings.renderMode == ParticleRenderMode::Billboard ? 0.70710677f : 1.0f;
    // normalDirection 0 gives the full blend scale and 1 gives about 0. For a Billboard, 0.5 gives
    // cos 45 degrees times 0.7071, or 0.5.
    params.normalBlend = std::cos(settings.normalDirection * 90.0f * 0.0174532924f) * blendScale;
}

// Custom streams force velocity reads whatever the caller asked for, since Velocity and Speed may
// be among them. Members initialise in declaration order, so m_Custom has to be declared ahead of
// m_ReadsVelocity.
QuadGroupWriter::QuadGroupWriter(const ParticleGeometryJobData& job, const ParticleSystemParticles& particles,
                                 const ParticleJobScratch& scratch, const QuadGroupReads& reads)
    : m_Job(job), m_Particles(particles), m_Scratch(scratch), m_Rotation3D(reads.rotation3D),
      m_Custom(job.settings.useCustomVertexStreams), m_ReadsVelocity(reads.velocity || m_Custom)
{
    // Only the 3x3 part is kept: velocities are directions and must not pick up the translation.
    for (int c = 0; c < 3; ++c)
        m_Mp3.SetColumn(c, job.params.particleToWorld.GetAxis(c));
}

// Only heap staging is freed here; a stack buffer stays the caller's and has to outlive the
// writer's use of it.
QuadGroupWriter::~QuadGroupWriter()
{
    if (m_StagingOnHeap)
        QUARN_FREE(kMemTempAlloc, m_Staging);
}

// Call at most once per writer, as a new heap block would replace the pointer to the old one. Does
// nothing without custom streams.
void QuadGroupWriter::AllocateStaging(uint8_t* stackBuffer, size_t stackBytes)
{
    if (!m_Custom)
        return;
    const uint32_t rowBytes = ParticleStreamRowBytes(m_Job.settings.streams, false);
    // One row per particle, addressed by particle index and not by draw position. Write steps
    // through the rows with m_Plan.rowBytes, so that value must match this row size.
    const size_t bytes = RoundUpParticles(m_Particles.Count(), 4) * rowBytes;
    if (bytes <= stackBytes)
    {
        m_Staging = stackBuffer;
    }
    else
    {
        m_Staging = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
        m_StagingOnHeap = true;
    }
    std::memset(m_Staging, 0, bytes);
    FillCustomStreamStaging(m_Job.settings.streams, m_Staging, rowBytes, m_Rotation3D, m_Job.params, &m_Job.meshTable,
                            m_Particles, m_Scratch, m_Plan, false);
    // Copied spans: the row without the space reserved for UV3 and UV4.
    bool reserved[512] = {};
    for (uint8_t id : {static_cast<uint8_t>(ParticleSystemVertexStream::UV3), static_cast<uint8_t>(ParticleSystemVertexStream::UV4)})
        if (m_Plan.location[id] >= 0)
            std::fill(reserved + m_Plan.location[id], reserved + m_Plan.location[id] + 8, true);
    m_SpanCount = 0;
    // Collects the runs of unreserved bytes in 4-byte steps. With 40-byte rows and UV3 at offset
    // 8, the spans are 0 to 8 and 16 to 40.
    for (uint32_t offset = 0; offset < rowBytes && rowBytes <= sizeof(reserved);)
    {
        if (reserved[offset])
        {
            offset += 4;
            continue;
        }
        uint32_t end = offset;
        while (end < rowBytes && !reserved[end])
            end += 4;
        m_Spans[m_SpanCount++] = RowSpan{offset, end - offset};
        offset = end;
    }
}

// Fills the lanes from four consecutive draw positions. Corners, centre and normal axes are not
// set here and must be filled before Write.
void QuadGroupWriter::Fetch(size_t first, QuadLane lanes[4]) const
{
    const ParticleSystemParticles& p = m_Particles;
    const size_t count = p.Count();
    const dynamic_array<float>* sizes = p.usesCurrentSize ? p.currentSize : p.startSize;
    for (size_t lane = 0; lane < 4; ++lane)
    {
        const size_t position = first + lane;
        // Positions past the end are clamped so that a partial group still has four lanes: without
        // a draw order, 5 particles and first 4 give index 4 in every lane. There must be at least
        // one particle, because count - 1 wraps around at zero. With a draw order the padding
        // entries are read as well, so they must hold valid indices.
        const size_t i = m_Scratch.drawOrder != nullptr ? m_Scratch.drawOrder[std::min(position, m_Scratch.roundedCount - 1)].index
                                                        : std::min(position, count - 1);
        QuadLane& l = lanes[lane];
        l.index = static_cast<uint32_t>(i);
        l.position = Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
        // The rotation arrays are ordered Z, X, Y; X and Y are read only when both the writer and
        // the particles use 3D rotation.
        l.rotationZ = p.rotation[0][i];
        l.rotationX = m_Rotation3D && p.usesRotation3D ? p.rotation[1][i] : 0.0f;
        l.rotationY = m_Rotation3D && p.usesRotation3D ? p.rotation[2][i] : 0.0f;
        // Without velocity reads the lane's velocity keeps whatever it held before.
        if (m_ReadsVelocity)
        {
            Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                       p.velocity[2][i] + p.animatedVelocity[2][i]);
            if (p.usesVelocityScale)
                v = v * p.velocityScale[i];
            l.velocity = v;
        }
        l.sizeX = sizes[0][i];
        l.sizeY = p.usesSize3D ? sizes[1][i] : sizes[0][i];
        l.age = p.age[i];
        l.seed = p.randomSeed[i];
        l.frame = m_Scratch.frameValues != nullptr ? m_Scratch.frameValues[i] : 0.0f;
    }
}

// Always writes all sixteen vertices, padding lanes included, so the output needs room for the
// particle count rounded up to four.
void QuadGroupWriter::Write(const QuadLane lanes[4], uint8_t*& cursor)
{
    // A local cursor: the stores through it cannot change it, so it stays in a register.
    uint8_t* output = cursor;
    const ParticleRenderParams& params = m_Job.params;
    ParticleCornerTable corners;
    // Starts with each corner using its own UV; a random flip may remap this per lane.
    for (int corner = 0; corner < 4; ++corner)
        for (int lane = 0; lane < 4; ++lane)
            corners.cornerUV[corner][lane] = corner;
    float tangentSign[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    Vector3f tangents[4];
    const bool flip = params.Has(ParticleRenderFlags::kFlipActive);
    if (flip)
    {
        float copies[4][3][4];
        uint32_t seeds[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            seeds[lane] = lanes[lane].seed;
            for (int corner = 0; corner < 4; ++corner)
                for (int axis = 0; axis < 3; ++axis)
                    copies[corner][axis][lane] = lanes[lane].corners[corner][axis];
        }
        // The lanes are const, so the written positions stay as the caller set them. The flip
        // reaches the vertices only through the corner table, the tangents taken from these copies
        // and the tangent sign.
        ApplyRandomFlip(m_Job.settings.flip.x, m_Job.settings.flip.y, seeds, corners, copies, tangentSign);
        for (int lane = 0; lane < 4; ++lane)
        {
            const Vector3f c0(copies[0][0][lane], copies[0][1][lane], copies[0][2][lane]);
            const Vector3f c1(copies[1][0][lane], copies[1][1][lane], copies[1][2][lane]);
            tangents[lane] = NormalizeOr(c1 - c0, Vector3f(0.0f, 0.0f, 0.0f));
        }
    }
    else if (m_Custom)
    {
        for (int lane = 0; lane < 4; ++lane)
            tangents[lane] = NormalizeOr(lanes[lane].corners[1] - lanes[lane].corners[0], Vector3f(0.0f, 0.0f, 0.0f));
    }

    ParticleUVTables uvs;
    const bool sheet = params.Has(ParticleRenderFlags::kTextureSheetActive);
    const bool wantNext = m_Custom && m_Plan.Has(ParticleSystemVertexStream::UV2);
    if (sheet)
    {
        float frames[4];
        // Scales the stored frame value to sheet frames: 0.25 with 16 frames gives 4.
        for (int lane = 0; lane < 4; ++lane)
            frames[lane] = static_cast<float>(params.frameCount) * lanes[lane].frame;
        ComputeTextureSheetUVs(params, frames, true, wantNext, m_Custom, m_Job.textureSheet, uvs);
    }
    else
    {
        for (int corner = 0; corner < 4; ++corner)
            for (int lane = 0; lane < 4; ++lane)
            {
                uvs.u[corner][lane] = uvs.nextU[corner][lane] = kDefaultU[corner];
                uvs.v[corner][lane] = uvs.nextV[corner][lane] = kDefaultV[corner];
            }
    }
    // With no UV2 stream, the next-frame tables repeat the current UVs so that they hold defined
    // values.
    if (!wantNext)
    {
        std::memcpy(uvs.nextU, uvs.u, sizeof(uvs.u));
        std::memcpy(uvs.nextV, uvs.v, sizeof(uvs.v));
    }

    // The normals of the four lanes at once: [corner][axis][lane].
    float normals[4][3][4];
    {
        const Lanes4 u = Lanes4::Splat(params.normalBlend);
        const Vector3Lanes4 a = NormalizeOr(
            Vector3Lanes4::Set(lanes[0].normalAxis0, lanes[1].normalAxis0, lanes[2].normalAxis0, lanes[3].normalAxis0),
            Vector3Lanes4::Splat(1.0f, 0.0f, 0.0f));
        const Vector3Lanes4 b = NormalizeOr(
            Vector3Lanes4::Set(lanes[0].normalAxis1, lanes[1].normalAxis1, lanes[2].normalAxis1, lanes[3].normalAxis1),
            Vector3Lanes4::Splat(0.0f, 1.0f, 0.0f));
        const Vector3Lanes4 c = Cross(a, b) * Lanes4::Splat(1.0f - params.normalBlend);
        // Opposite corners lean along opposite axes: c0 and c2 along plus and minus a, c1 and c3
        // along plus and minus b. At blend 0 all four equal the cross product; at 1 that term
        // drops out. This array hides the corner table of the same name until the block ends.
        const Vector3Lanes4 corners[4] = {a * u + c, b * u + c, c - a * u, c - b * u};
        for (int corner = 0; corner < 4; ++corner)
            corners[corner].Store(normals[corner]);
    }
#if defined(__SSE2__)
    if (!m_Custom)
    {
        uint32_t colors[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const ColorRGBA32 color = m_Scratch.colors != nullptr ? m_Scratch.colors[lanes[lane].index] : ColorRGBA32();
            std::memcpy(&colors[lane], &color, sizeof(uint32_t));
        }
        StoreDefaultGroup(lanes, normals, corners, uvs, colors, output);
        cursor = output + 16 * kDefaultVertexBytes;
        return;
    }
#endif
    const uint32_t rowBytes = m_Plan.rowBytes;
    for (int lane = 0; lane < 4; ++lane)
    {
        const QuadLane& l = lanes[lane];
        const auto normal = [&normals, lane](int corner) {
            return Vector3f(normals[corner][0][lane], normals[corner][1][lane], normals[corner][2][lane]);
        };
        const ColorRGBA32 color = m_Scratch.colors != nullptr ? m_Scratch.colors[l.index] : ColorRGBA32();
        // Null when the default layout is used or when no stream needs a staged row.
        uint8_t* row = m_Custom && rowBytes > 0 ? m_Staging + static_cast<size_t>(l.index) * rowBytes : nullptr;
        if (row != nullptr)
        {
            // A negative offset marks a stream that is not in the plan, so nothing is stored for
            // it.
            auto store = [row](int16_t offset, const float* values, size_t n) {
                if (offset >= 0)
                    std::memcpy(row + offset, values, n * sizeof(float));
            };
            const float center[3] = {l.center.x, l.center.y, l.center.z};
            store(m_Plan.Offset(ParticleSystemVertexStream::Center), center, 3);
            // Speed is measured after the transform, so scale in particleToWorld counts towards
            // it.
            const Vector3f velocity = m_Mp3.MultiplyVector3(l.velocity);
            const float world[3] = {velocity.x, velocity.y, velocity.z};
            store(m_Plan.Offset(ParticleSystemVertexStream::Velocity), world, 3);
            const float speed = Magnitude(velocity);
            store(m_Plan.Offset(ParticleSystemVertexStream::Speed), &speed, 1);
        }
        // The row is reused by the four corners: its UV and vertex index are overwritten, then the
        // row is copied out, so the copy must stay after these stores. Position, normal, tangent
        // and colour go straight to the output ahead of the row.
        for (int corner = 0; corner < 4; ++corner)
        {
            const int uvCorner = corners.cornerUV[corner][lane];
            PutVector(output, l.corners[corner]);
            if (!m_Custom)
            {
                PutVector(output, normal(corner));
                Put(output, color);
                const float uv[2] = {uvs.u[uvCorner][lane], uvs.v[uvCorner][lane]};
                Put(output, uv);
                continue;
            }
            if (m_Plan.Has(ParticleSystemVertexStream::Normal))
                PutVector(output, normal(corner));
            if (m_Plan.Has(ParticleSystemVertexStream::Tangent))
            {
                const float tangent[4] = {tangents[lane].x, tangents[lane].y, tangents[lane].z, tangentSign[lane]};
                Put(output, tangent);
            }
            if (m_Plan.Has(ParticleSystemVertexStream::Color))
                Put(output, color);
            if (row == nullptr)
                continue;
            const float uv[2] = {uvs.u[uvCorner][lane], uvs.v[uvCorner][lane]};
            const float next[2] = {uvs.nextU[uvCorner][lane], uvs.nextV[uvCorner][lane]};
            // The geometric corner, not the flipped UV corner, so flips leave the vertex index
            // unchanged.
            const float vertexIndex = static_cast<float>(corner);
            if (m_Plan.Offset(ParticleSystemVertexStream::UV) >= 0)
                std::memcpy(row + m_Plan.Offset(ParticleSystemVertexStream::UV), uv, sizeof(uv));
            if (m_Plan.Offset(ParticleSystemVertexStream::UV2) >= 0)
                std::memcpy(row + m_Plan.Offset(ParticleSystemVertexStream::UV2), next, sizeof(next));
            if (m_Plan.Offset(ParticleSystemVertexStream::VertexIndex) >= 0)
                std::memcpy(row + m_Plan.Offset(ParticleSystemVertexStream::VertexIndex), &vertexIndex, sizeof(float));
            for (int s = 0; s < m_SpanCount; ++s)
                std::memcpy(output + m_Spans[s].offset, row + m_Spans[s].offset, m_Spans[s].bytes);
            // Advances by the whole row, so space reserved for UV3 and UV4 is stepped over and its
            // output bytes are left untouched.
            output += rowBytes;
        }
    }
    cursor = output;
}
