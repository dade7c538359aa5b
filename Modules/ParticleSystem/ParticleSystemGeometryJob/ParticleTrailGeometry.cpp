/*
 * Turns particle trails into one strip of line vertices. SetupTrailJob acquires a particle
 * snapshot and fixes the matrices and the vertex count; RunTrailJob later calls
 * GenerateTrailGeometry and releases the snapshot. WriteParticleTrails or WriteRibbons collects
 * the points and states of one trail at a time and passes them to a shared TrailWriter, whose
 * cursor moves through the reserved range. CalculateTrailVertexCount and TrailWriter::WriteTrail
 * have to agree on the vertices per trail, because a trail that does not fit is left out whole.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleSorting.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ParticleTrailGeometryCpp
{
// Each random value is drawn from the particle's seed with its own constant, so colour and width
// do not vary in step, and a particle keeps its values for as long as it keeps its seed.
constexpr uint32_t kColorOverLifetimeRandom = 1494990940u;
constexpr uint32_t kWidthRandom = static_cast<uint32_t>(-19123109);
constexpr uint32_t kColorOverTrailRandom = 1827843104u;
constexpr float kThird = 0.33333334f;

// (a × (b + 1)) >> 8 per channel.
ColorRGBA32 MultiplyBytes(ColorRGBA32 a, ColorRGBA32 b)
{
    // The + 1 makes 255 neutral: x * 256 >> 8 is x again, while 0 still gives 0. Two values of 128
    // give 128 * 129 >> 8 = 64.
    auto channel = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * (y + 1)) >> 8); };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// What every point of one particle's trail shares.
struct ParticleTrailState
{
    float width = 0.0f;
    ColorRGBA32 color{255, 255, 255, 255};
    float widthRandom = 0.0f;
    float colorRandom = 0.0f;
};

// Reads the particles the way every trail of one record does.
class TrailWriter
{
public:
    // The writer keeps references into the record and its snapshot, so both must outlive it. The
    // snapshot must not be empty, since its particles and modules are dereferenced here, and
    // vertices needs room for record.vertexCount vertices.
    TrailWriter(const ParticleTrailJobData& record, uint8_t* vertices)
        : m_Record(record), m_Particles(*record.snapshot.particles), m_Modules(*record.snapshot.modules),
          m_Trails(m_Modules.trailModule), m_Cursor(vertices), m_End(vertices + static_cast<size_t>(record.vertexCount) *
                                                                                   GetTrailVertexStride(m_Trails)),
          m_Colors(kMemTempJobAlloc), m_Line(kMemTempJobAlloc)
    {
        const Vector3f& s = record.emitterScale;
        // The cube root of the product turns three axis scales into one: (1, 2, 4) gives 2.
        // Mirrored axes count as positive, and a zero axis makes the scale zero.
        m_Scale = std::pow(std::fabs(s.x * s.y * s.z), kThird);
        GetParticleSizeArrays(m_Particles, m_Sizes);
        if (m_Trails.inheritParticleColor)
        {
            // The tint goes into a copy, so the snapshot's own colours are not the target.
            // m_Colors stays empty without inheritance, which is why StateOf reads it only under
            // the same flag.
            m_Colors.assign(m_Particles.color.begin(), m_Particles.color.end());
            m_Modules.TintColors(m_Particles, m_Colors.data());
        }
    }

    uint8_t* Cursor() const { return m_Cursor; }

    ParticleTrailState StateOf(size_t i) const
    {
        using namespace ParticleTrailGeometryCpp;
        ParticleTrailState state;
        const float size =
            m_Trails.sizeAffectsWidth ? CombinedParticleSize(m_Sizes, i, m_Particles.usesSize3D, m_Record.meshMode) : 1.0f;
        state.width = m_Scale * size;
        if (m_Trails.inheritParticleColor)
            state.color = m_Colors[i];
        const uint32_t seed = m_Particles.randomSeed[i];
        // Age runs from 0 to 100 and becomes 0 to 1. With an inverse lifetime of zero, or one so
        // small that its reciprocal overflows, the particle stays at the start of the gradient.
        const float age = m_Particles.invStartLifetime[i] != 0.0f && std::isfinite(1.0f / m_Particles.invStartLifetime[i])
                              ? std::clamp(m_Particles.age[i] * 0.01f, 0.0f, 1.0f)
                              : 0.0f;
        state.color = MultiplyBytes(
            state.color, m_Trails.colorOverLifetime.EvaluateColor32(age, ParticleRandom01(seed, kColorOverLifetimeRandom)));
        state.widthRandom = ParticleRandom01(seed, kWidthRandom);
        state.colorRandom = ParticleRandom01(seed, kColorOverTrailRandom);
        return state;
    }

    // One trail through points (in the trail matrix's source space); states[k] belongs to point k.
    void WriteTrail(const Vector3f* points, const ParticleTrailState* const* states, int32_t count, float builderWidth)
    {
        if (count < 2)
            return;
        const uint32_t stride = GetTrailVertexStride(m_Trails);
        // Two vertices per point plus one repeated at each end: 3 points need 3 + 2 + 3 = 8. The
        // test comes before anything is written, so a trail is either complete or absent, and a
        // shorter one after it may still fit.
        if (m_Cursor + static_cast<size_t>(2 * count + 2) * stride > m_End)
            return;
        const float total = PrepareLinePoints(m_Line, m_Record.trailMatrix, points, count, builderWidth);
        const size_t last = static_cast<size_t>(count) - 1;
        float along = 0.0f;
        const auto mode = static_cast<TrailTextureMode>(m_Trails.textureMode);
        for (size_t i = 0; i <= last; ++i)
        {
            const LineBuildPoint& entry = m_Line.entries[i];
            along += entry.segmentLength;
            // Stretch and Tile measure t by distance, the other modes by point index. The index
            // form divides by count, not by the last index, so 4 points give 0, 0.25, 0.5 and
            // 0.75.
            float t = mode == TrailTextureMode::Stretch || mode == TrailTextureMode::Tile
                          ? along / total
                          : static_cast<float>(i) / static_cast<float>(count);
            float u = t;
            // Tile turns t back into the distance covered, so the texture repeats by length.
            // RepeatPerSegment yields the point index, so u grows by 1 per segment. Both use t
            // before it is clamped for the curves.
            if (mode == TrailTextureMode::Tile)
                u = t * total;
            else if (mode == TrailTextureMode::RepeatPerSegment)
                u = t * static_cast<float>(count);
            t = std::clamp(t, 0.0f, 1.0f);
            const ParticleTrailState& state = *states[i];
            const float w = state.width * m_Trails.widthOverTrail.Evaluate(t, state.widthRandom);
            const ColorRGBA32 color =
                MultiplyBytes(state.color, m_Trails.colorOverTrail.EvaluateColor32(t, state.colorRandom));
            Vector3f p = entry.point;
            // The bias is multiplied by the point's own width, so wide parts move further along
            // view z than thin ones. Outside the shadow pass SetupTrailJob leaves the bias at 0.
            p.z -= m_Record.shadowBias * w;
            const float h = 0.5f * w;
            if (i == 0 || i == last)
            {
                const Vector2f& d = entry.side;
                const Vector3f offset(d.x * h, d.y * h, 0.0f);
                // The first point repeats its first vertex, the last its last: the joins to the
                // neighbouring trails are degenerate triangles.
                Vertex(p + offset, color, u, d, 1.0f);
                if (i == 0)
                    Vertex(p + offset, color, u, d, 1.0f);
                Vertex(p - offset, color, u, d, 0.0f);
                if (i == last)
                    Vertex(p - offset, color, u, d, 0.0f);
            }
            else
            {
                // The miter for the joint at point i is read from the entry before it, so this
                // branch needs i >= 1, which the end-point branch guarantees. The edge with v = 1
                // lies at minus the miter here, but at plus the side at the ends.
                const Vector2f& miter = m_Line.entries[i - 1].miter;
                const Vector3f offset(miter.x * h, miter.y * h, 0.0f);
                Vertex(p - offset, color, u, entry.side, 1.0f);
                Vertex(p + offset, color, u, entry.side, 0.0f);
            }
        }
    }

    // Leaves no stale bytes in the reserved range. Zeroed vertices coincide, and the doubled last
    // vertex of the final trail keeps the triangles leading to them without area.
    void ZeroRest()
    {
        if (m_Cursor < m_End)
            std::memset(m_Cursor, 0, static_cast<size_t>(m_End - m_Cursor));
    }

private:
    // The line writers move m_Cursor on, and GenerateTrailGeometry derives the written count from
    // it. The lighting flag tested here must be the one GetTrailVertexStride uses, or the cursor
    // and the stride drift apart.
    void Vertex(const Vector3f& p, ColorRGBA32 color, float u, const Vector2f& side, float v)
    {
        if (m_Trails.generateLightingData)
            WriteLineVertexLit(m_Cursor, m_Record.cameraToWorld, p, color, u, side, v);
        else
            WriteLineVertexPlain(m_Cursor, m_Record.cameraToWorld, p, color, u, side, v);
    }

    // Members are initialised in the order declared here: m_Trails needs m_Modules, and m_End
    // needs m_Trails for the stride. Reordering them would use references before they are bound.
    const ParticleTrailJobData& m_Record;
    const ParticleSystemParticles& m_Particles;
    const ParticleSystemModules& m_Modules;
    const TrailModule& m_Trails;
    uint8_t* m_Cursor;
    uint8_t* m_End;
    float m_Scale = 1.0f;
    const float* m_Sizes[3] = {};
    dynamic_array<ColorRGBA32> m_Colors;
    LineBuildData m_Line;
};

void WriteParticleTrails(const ParticleTrailJobData& record, TrailWriter& writer)
{
    const ParticleSystemParticles& particles = *record.snapshot.particles;
    const TrailModule& trails = record.snapshot.modules->trailModule;
    if (!particles.usesTrails)
        return;
    const ParticleTrails& history = particles.trails;
    const size_t count = std::min(particles.Count(), history.GetParticleCapacity());
    dynamic_array<Vector3f> points(kMemTempJobAlloc);
    // One slot more than the longest history, because the particle's current position goes in
    // front of the recorded points.
    points.resize_uninitialized(static_cast<size_t>(history.GetMaxPointsPerParticle()) + 1);
    const float* sizes[3];
    GetParticleSizeArrays(particles, sizes);
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t h = history.GetCount(i);
        if (h == 0)
            continue;
        // The history runs from oldest to newest and is copied in reverse: with h = 3 the list
        // becomes the current position, then points 2, 1 and 0.
        for (uint64_t k = 1; k <= h; ++k)
            points[k] = history.Point(i, h - k).position;
        Vector3f current(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
        // A particle past age 100 takes its newest recorded point instead of its current position,
        // so its first segment has no length.
        if (record.transformToWorld)
            current = particles.age[i] > 100.0f ? points[1] : record.systemMatrix.MultiplyPoint3(current);
        points[0] = current;
        if (h >= 2)
        {
            // The oldest point slides toward the next as it expires, so the tail shortens smoothly.
            const float tOldest = history.Point(i, 0).time;
            const float tNext = history.Point(i, 1).time;
            // Points recorded before expiry have run out. With the oldest at 1.0, the next at 1.5,
            // a clock of 3.2 and a lifetime of 2, expiry is 1.2 and f is 0.4. Equal times give 0
            // instead of a division by zero.
            const float expiry = trails.trailClock - trails.TrailLifetime(particles, i, sizes);
            const float span = tNext - tOldest;
            const float f = span != 0.0f ? std::clamp((expiry - tOldest) / span, 0.0f, 1.0f) : 0.0f;
            points[h] = points[h] + (points[h - 1] - points[h]) * f;
        }
        const ParticleTrailState state = writer.StateOf(i);
        dynamic_array<const ParticleTrailState*> states(kMemTempJobAlloc);
        // All points of the trail share one state. The h + 1 points make exactly the 2h + 4
        // vertices that CalculateTrailVertexCount reserves for this particle.
        states.resize_initialized(static_cast<size_t>(h) + 1, &state);
        writer.WriteTrail(points.data(), states.data(), static_cast<int32_t>(h + 1), state.width);
    }
}

void WriteRibbons(const ParticleTrailJobData& record, TrailWriter& writer)
{
    const ParticleSystemParticles& particles = *record.snapshot.particles;
    const TrailModule& trails = record.snapshot.modules->trailModule;
    const size_t count = particles.Count();
    if (count == 0)
        return;
    const bool split = trails.splitSubEmitterRibbons && particles.usesTrailData;
    dynamic_array<ParticleRibbonRecord> records(kMemTempJobAlloc);
    records.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A hundred times the elapsed life, so the descending sort puts the oldest particle of a
        // group first. Non-negative floats keep their numeric order as bits, which lets the key
        // sit in the low word.
        const float key = particles.age[i] / particles.invStartLifetime[i];
        const uint64_t group = split ? particles.trailData[i] : 0u;
        records[i].index = static_cast<uint32_t>(i);
        records[i].padding = 0;
        records[i].value = (group << 32) | std::bit_cast<uint32_t>(key);
    }
    SortRibbonRecords(records.begin(), records.end(), static_cast<int64_t>(2 * count));

    // At least 1, since r is the step of the walk below and a step of 0 would never end. It is
    // also a divisor in the reserve calls.
    const size_t r = static_cast<size_t>(std::max(trails.ribbonCount, 1));
    const size_t attached = trails.attachRibbonsToTransform ? 1 : 0;
    dynamic_array<Vector3f> points(kMemTempJobAlloc);
    dynamic_array<ParticleTrailState> states(kMemTempJobAlloc);
    dynamic_array<const ParticleTrailState*> statePointers(kMemTempJobAlloc);
    points.reserve(count / r + 2);
    states.reserve(count / r + 2);
    const float builderWidth = record.widthScale * trails.widthOverTrail.GetScalar();
    auto writeRibbon = [&]() {
        // The attached point follows the ribbon's youngest particle and borrows its state, which
        // keeps points and states equally long.
        if (attached != 0 && !states.empty())
        {
            points.push_back(record.transformToWorld ? record.systemMatrix.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f));
            states.push_back(states.back());
        }
        // Pointers are taken only once states has stopped growing, because a push_back that
        // reallocates would leave them dangling.
        statePointers.resize_uninitialized(states.size());
        for (size_t k = 0; k < states.size(); ++k)
            statePointers[k] = &states[k];
        const Vector3f& s = record.emitterScale;
        const float g = std::pow(std::fabs(s.x * s.y * s.z), ParticleTrailGeometryCpp::kThird);
        writer.WriteTrail(points.data(), statePointers.data(), static_cast<int32_t>(points.size()), g * builderWidth);
        points.clear();
        states.clear();
    };
    // Start position q takes records q, q + r, q + 2r, ...; a change of group starts a further ribbon at
    // that record with the same step, and the walk goes on at q + 1.
    for (size_t q = 0; q < r && q < count; ++q)
    {
        uint32_t group = static_cast<uint32_t>(records[q].value >> 32);
        // With 7 records and r = 3 the walks take records 0, 3, 6, then 1, 4, then 2, 5.
        for (size_t k = q; k < count; k += r)
        {
            const uint32_t g = static_cast<uint32_t>(records[k].value >> 32);
            if (split && g != group)
            {
                // The points so far are written before record k is added, so no ribbon spans two
                // groups. A ribbon left with a single point is dropped by WriteTrail.
                writeRibbon();
                group = g;
            }
            const size_t i = records[k].index;
            points.push_back(Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]));
            states.push_back(writer.StateOf(i));
        }
        writeRibbon();
    }
}
} // namespace ParticleTrailGeometryCpp

uint32_t GetTrailVertexStride(const TrailModule& trails)
{
    return GetLineVertexStride(trails.generateLightingData);
}

uint32_t CalculateTrailVertexCount(const TrailModule& trails, const ParticleSystemParticles& particles)
{
    const uint64_t c = particles.Count();
    if (trails.GetMode() == TrailMode::Ribbon)
    {
        // 10 particles and 3 ribbons give 6 + 20 = 26 vertices, 32 when attached and 64 when also
        // split. The number of split ribbons depends on the groups met in the walk, so the
        // doubling is a reservation and not an exact count.
        const uint64_t m = std::min<uint64_t>(static_cast<uint64_t>(std::max(trails.ribbonCount, 1)), c);
        uint64_t v = 2 * m + 2 * c;
        if (trails.attachRibbonsToTransform)
            v += 2 * m;
        if (trails.splitSubEmitterRibbons)
            v *= 2;
        return static_cast<uint32_t>(v);
    }
    if (!particles.usesTrails)
        return 0;
    uint64_t v = 0;
    const size_t count = std::min<size_t>(particles.Count(), particles.trails.GetParticleCapacity());
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t h = particles.trails.GetCount(i);
        if (h > 0)
            v += 2 * h + 4;
    }
    return static_cast<uint32_t>(v);
}

void ParticleSystemGeometryJob::SetupTrailJob(ParticleTrailJobData& trail, ParticleSystem* system,
                                              const ParticleSystemRenderer* renderer, const ParticleGeometryJobData& job,
                                              bool shadowPass)
{
    trail = ParticleTrailJobData();
    if (system == nullptr || renderer == nullptr)
        return;
    // From here on the record holds a snapshot, which RunTrailJob gives back.
    trail.snapshot = ParticleGeometrySnapshot::Acquire(system);
    const TrailModule& trails = system->GetModules().trailModule;
    const ParticleSystemReadOnlyState& settings = system->GetSettings();
    const ParticleSystemState& state = system->GetState();
    trail.meshMode = renderer->GetRenderMode() == ParticleRenderMode::Mesh;
    trail.emitterScale = state.emitterScale;
    trail.transformToWorld = trails.worldSpace && trails.GetMode() == TrailMode::PerParticle &&
                             settings.moveWithTransform != static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    trail.trailMatrix = job.params.worldToCamera;
    // With transformToWorld the points reach the writer in world space already, so applying the
    // particle matrix as well would transform them twice.
    if (!trail.transformToWorld)
        trail.trailMatrix *= job.params.particleToWorld;
    trail.cameraToWorld = job.params.cameraToWorld;
    trail.systemMatrix = state.localToWorld;
    for (Matrix4x4f* m : {&trail.trailMatrix, &trail.cameraToWorld, &trail.systemMatrix})
    {
        m->Get(3, 0) = 0.0f;
        m->Get(3, 1) = 0.0f;
        m->Get(3, 2) = 0.0f;
        m->Get(3, 3) = 1.0f;
    }
    trail.shadowBias = shadowPass ? trails.shadowBias : 0.0f;
    trail.widthScale = 1.0f;
    if (trails.sizeAffectsWidth)
    {
        const InitialModule& initial = system->GetModules().initialModule;
        float size = MaxCurveValue(initial.startSize);
        if (initial.size3D)
        {
            size *= MaxCurveValue(initial.startSizeY);
            // The geometric mean of the axes: 4 by 9 gives 6, and a mesh of 2, 4 and 8 gives 4.
            // WriteRibbons is the reader of this scale; particle trails take their width from
            // StateOf.
            size = trail.meshMode ? std::cbrt(size * MaxCurveValue(initial.startSizeZ)) : std::sqrt(size);
        }
        trail.widthScale = size;
    }
    trail.vertexCount = CalculateTrailVertexCount(trails, system->GetParticles());
}

uint32_t ParticleSystemGeometryJob::GenerateTrailGeometry(const ParticleTrailJobData& trail, uint8_t* vertices)
{
    using namespace ParticleTrailGeometryCpp;
    // This return leaves the buffer untouched, without even zeroing it.
    if (trail.snapshot.IsEmpty() || vertices == nullptr || trail.vertexCount == 0)
        return 0;
    TrailWriter writer(trail, vertices);
    if (trail.snapshot.modules->trailModule.GetMode() == TrailMode::Ribbon)
        WriteRibbons(trail, writer);
    else
        WriteParticleTrails(trail, writer);
    const uint32_t stride = GetTrailVertexStride(trail.snapshot.modules->trailModule);
    const auto written = static_cast<uint32_t>((writer.Cursor() - vertices) / stride);
    writer.ZeroRest();
    return written;
}

void ParticleSystemGeometryJob::RunTrailJob(ParticleTrailJobData& trail, uint8_t* vertices)
{
    GenerateTrailGeometry(trail, vertices);
    // Released last, because the writer reads particles and modules through the snapshot while it
    // runs.
    trail.snapshot.Release();
}
