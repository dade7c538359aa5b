/*
 * Writes mesh particles either as transformed vertices with indices or as one instance record per
 * particle. GetParticleMeshWriter picks a variant of WriteParticleMeshes by mesh count and
 * alignment; the variant prepares the custom records and the call-wide transform inputs once, then
 * hands both to one of the two paths. Each path walks the particles in draw order, builds a
 * transform for each and writes its output. The vertex path stops before a particle that would not
 * fit, so callers must use the returned count.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshWriters.h"

#include "Modules/ParticleSystem/Modules/ParticleRandomOutputs.h"
#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/TwistAngle.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ParticleMeshWritersCpp
{
using ParticleQuadGroupDetail::NormalizeOr;
using Stream = ParticleSystemVertexStream;

constexpr float kTurnsPerRadian = 0.15915494f;
// The stack scratch budget includes up to 15 bytes of alignment slack, which leaves 1984 bytes for
// records.
constexpr size_t kStackScratchBytes = 1999;
constexpr size_t kScratchAlign = 16;
// Twelve floats: the three columns of the linear part, then the translation.
constexpr uint32_t kInstanceTransformBytes = 48;
// The running total must stay below the limit, so 16-bit output has at most 65534 vertices and a
// highest index of 65533.
constexpr uint64_t kVertexLimit16 = 65535;
constexpr uint64_t kVertexLimit32 = 4294967295ull;

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The product rotates by b first and then by a, so the order of the arguments matters.
Quat Multiply(const Quat& a, const Quat& b)
{
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The rotation by angle about the unit axis, its half-angle sine and cosine from ParticleSinCos.
Quat AxisRotation(const Vector3f& axis, float angle)
{
    // The angle is in radians and ParticleSinCos is given turns. An angle of pi is halved and
    // becomes 0.25 turns, with sine 1 and cosine 0.
    const ParticleSinCosResult half = ParticleSinCos(angle * 0.5f * kTurnsPerRadian);
    return Quat{axis.x * half.sine, axis.y * half.sine, axis.z * half.sine, half.cosine};
}

// The columns are the images of the x, y and z axes. The quaternion must have unit length, or the
// columns are neither unit nor perpendicular. A quarter turn about z sends the first column to (0,
// 1, 0).
void RotationColumns(const Quat& q, Vector3f (&columns)[3])
{
    columns[0] = Vector3f(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y + 2 * q.w * q.z, 2 * q.x * q.z - 2 * q.w * q.y);
    columns[1] = Vector3f(2 * q.x * q.y - 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z, 2 * q.y * q.z + 2 * q.w * q.x);
    columns[2] = Vector3f(2 * q.x * q.z + 2 * q.w * q.y, 2 * q.y * q.z - 2 * q.w * q.x, 1 - 2 * q.x * q.x - 2 * q.y * q.y);
}

Vector3f Map(const Vector3f (&basis)[3], const Vector3f& v)
{
    return basis[0] * v.x + basis[1] * v.y + basis[2] * v.z;
}

// The particle's rotation: about z first, then x, then y with 3D rotation; about its axis otherwise,
// the camera roll taken off either way.
Quat ParticleRotation(size_t i, const MeshTransformCall& call, const ParticleSystemParticles& p)
{
    const Vector3f ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
    if (p.usesRotation3D)
    {
        // The rotation arrays are stored in the order z, x, y.
        float rx = p.rotation[1][i], ry = p.rotation[2][i], rz = p.rotation[0][i] - call.roll;
        // Negated after the roll is taken off, so the roll changes sign together with z.
        if (call.alignToDirection)
            rx = -rx, ry = -ry, rz = -rz;
        return Multiply(Multiply(AxisRotation(ey, ry), AxisRotation(ex, rx)), AxisRotation(ez, rz));
    }
    Vector3f axis = ez;
    if (p.usesAxisOfRotation)
        axis = NormalizeOr(Vector3f(p.axisOfRotation[0][i], p.axisOfRotation[1][i], p.axisOfRotation[2][i]), ey);
    // The roll is undone about z before the particle turns about its own axis. Swapping the
    // factors would give another result whenever that axis is not z.
    return Multiply(AxisRotation(axis, p.rotation[0][i]), AxisRotation(ez, -call.roll));
}

MeshParticleTransform TransformWithBasis(size_t i, const MeshTransformCall& call, const Vector3f (&basis)[3],
                                         const ParticleSystemParticles& p)
{
    float draws[3];
    // Drawn from the particle's own seed, so its flips do not depend on its place in the draw
    // order.
    ParticleRandomOutputs(p.randomSeed[i], kMeshFlipConstant, draws);
    // Each flip component acts as a chance: 0.5 mirrors the axis when the draw is below 0.5.
    const float signs[3] = {call.flip.x > draws[0] ? -1.0f : 1.0f, call.flip.y > draws[1] ? -1.0f : 1.0f,
                            call.flip.z > draws[2] ? -1.0f : 1.0f};
    const dynamic_array<float>* sizes = call.sizes;
    const float sx = sizes[0][i];
    // With a uniform size only the first array is read; it serves all three axes.
    const float sv[3] = {sx, p.usesSize3D ? sizes[1][i] : sx, p.usesSize3D ? sizes[2][i] : sx};
    // Written as a negated comparison so that a NaN age also counts as expired.
    const bool expired = !(p.age[i] < 100.0f);
    Vector3f rotation[3];
    RotationColumns(ParticleRotation(i, call, p), rotation);
    MeshParticleTransform t;
    const float scale[3] = {call.scale.x, call.scale.y, call.scale.z};
    for (int k = 0; k < 3; ++k)
    {
        // The basis column takes the rotation alone, for orienting velocities; size, flip and
        // scale go only into linear.
        t.basis[k] = Map(basis, rotation[k]);
        // A zero size collapses an expired particle's mesh to one point. Its vertices are still
        // written, so the vertex and index counts do not depend on age.
        const float g = expired ? 0.0f : signs[k] * sv[k];
        // Size and flip act along the mesh's own axes, one factor for each column, while the scale
        // acts on the components after the rotation, along the axes of the basis.
        const Vector3f scaled(rotation[k].x * scale[0] * g, rotation[k].y * scale[1] * g, rotation[k].z * scale[2] * g);
        t.linear[k] = Map(basis, scaled);
    }
    // The pivot offset goes through linear, so it turns and grows with the mesh, and it vanishes
    // for an expired particle.
    t.translation = call.particleToWorld.MultiplyPoint3(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i])) +
                    Map(t.linear, call.pivotOffset);
    return t;
}

// Builds axes with z along the given unit direction. With z = (0, 0, 1) and up = (0, 1, 0), x is
// (1, 0, 0) and y is (0, 1, 0). When up is parallel to z the cross product is zero and x takes the
// fallback.
void BasisFromDirection(const Vector3f& z, const Vector3f& up, Vector3f (&basis)[3])
{
    const Vector3f x = NormalizeOr(Cross(up, z), Vector3f(1.0f, 0.0f, 0.0f));
    basis[0] = x;
    basis[1] = Cross(z, x);
    basis[2] = z;
}
} // namespace ParticleMeshWritersCpp

MeshParticleTransform ComputeMeshParticleTransform(size_t particle, const MeshTransformCall& call,
                                                   const ParticleSystemParticles& particles)
{
    using namespace ParticleMeshWritersCpp;
    return TransformWithBasis(particle, call, call.basis, particles);
}

MeshParticleTransform ComputeFacingMeshParticleTransform(size_t i, const MeshTransformCall& call,
                                                         const ParticleSystemParticles& p)
{
    using namespace ParticleMeshWritersCpp;
    // The direction depends on where the particle is, so this basis is built for each particle and
    // call.basis is not used. A particle exactly at the camera has no direction and takes +z.
    const Vector3f world = call.particleToWorld.MultiplyPoint3(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]));
    Vector3f basis[3];
    BasisFromDirection(NormalizeOr(world - call.cameraPosition, Vector3f(0.0f, 0.0f, 1.0f)), call.cameraUp, basis);
    return TransformWithBasis(i, call, basis, p);
}

MeshParticleTransform ComputeVelocityMeshParticleTransform(size_t i, const MeshTransformCall& call,
                                                           const ParticleSystemParticles& p)
{
    using namespace ParticleMeshWritersCpp;
    const Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                     p.velocity[2][i] + p.animatedVelocity[2][i]);
    Vector3f basis[3];
    // A particle at rest has no direction either and takes +z. The velocity is transformed as a
    // vector, without the translation.
    BasisFromDirection(NormalizeOr(call.particleToWorld.MultiplyVector3(v), Vector3f(0.0f, 0.0f, 1.0f)),
                       Vector3f(0.0f, 1.0f, 0.0f), basis);
    return TransformWithBasis(i, call, basis, p);
}

namespace ParticleMeshWritersCpp
{
// Collects what is the same for all particles of the call, so that the loops only add the values
// of each particle. The result points into the particles' size arrays and must not outlive them.
template <ParticleMeshAlignment Alignment>
MeshTransformCall PrepareTransformCall(const ParticleGeometryJobData& job, const ParticleSystemParticles& particles)
{
    const ParticleRenderParams& params = job.params;
    const ParticleRendererSettingsCopy& settings = job.settings;
    MeshTransformCall call;
    const Vector3f& low = settings.meshBoundsMin;
    const Vector3f& high = settings.meshBoundsMax;
    // A minimum above the maximum on some axis marks bounds that hold nothing; the pivot offset
    // then keeps its default.
    const bool bounded = low.x <= high.x && low.y <= high.y && low.z <= high.z;
    // The pivot is a fraction of the bounds' size: 0.5 on y with a mesh 2 units high moves it by
    // 1. The z component is negated.
    if (bounded)
        call.pivotOffset = Vector3f(settings.pivot.x * (high.x - low.x), settings.pivot.y * (high.y - low.y),
                                    -settings.pivot.z * (high.z - low.z));
    call.flip = settings.flip;
    call.particleToWorld = params.particleToWorld;
    call.scale = params.emitterScale;
    call.alignToDirection = params.Has(ParticleRenderFlags::kShapeAlignsToDirection);
    call.cameraUp = params.cameraUp;
    call.cameraPosition = params.cameraPosition;
    call.sizes = particles.usesCurrentSize ? particles.currentSize : particles.startSize;
    call.basis[0] = Vector3f(1.0f, 0.0f, 0.0f);
    call.basis[1] = Vector3f(0.0f, 1.0f, 0.0f);
    call.basis[2] = Vector3f(0.0f, 0.0f, 1.0f);
    if constexpr (Alignment == ParticleMeshAlignment::AlignLocal)
    {
        if (params.Has(ParticleRenderFlags::kLocalAlignmentUsesMp))
        {
            // The matrix axes bring along whatever scale they hold, so the scale is set to one
            // below and is not applied a second time.
            for (int c = 0; c < 3; ++c)
                call.basis[c] = params.particleToWorld.GetAxis(c);
            call.scale = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else
        {
            const Quaternionf& q = params.systemRotation;
            RotationColumns(Quat{q.x, q.y, q.z, q.w}, call.basis);
        }
    }
    else if constexpr (Alignment == ParticleMeshAlignment::AlignView)
    {
        call.basis[0] = params.cameraRight;
        call.basis[1] = params.cameraUp;
        call.basis[2] = -params.cameraBack;
    }
    if constexpr (Alignment == ParticleMeshAlignment::AlignView || Alignment == ParticleMeshAlignment::AlignFacing)
    {
        // Only view and facing alignment take the camera's roll off, and only when the settings do
        // not allow roll.
        if (!settings.allowRoll)
        {
            // The twist is undefined for a camera looking along -z; no roll serves there.
            const float roll = TwistAngleAboutZ(params.cameraRotation).x;
            call.roll = std::isfinite(roll) ? roll : 0.0f;
        }
    }
    return call;
}

// Resolved at compile time, so the particle loops carry no branch on the alignment. View, world
// and local share the last case, since they differ only in the basis prepared for the call.
template <ParticleMeshAlignment Alignment>
MeshParticleTransform TransformOf(size_t i, const MeshTransformCall& call, const ParticleSystemParticles& particles)
{
    if constexpr (Alignment == ParticleMeshAlignment::AlignFacing)
        return ComputeFacingMeshParticleTransform(i, call, particles);
    else if constexpr (Alignment == ParticleMeshAlignment::AlignVelocity)
        return ComputeVelocityMeshParticleTransform(i, call, particles);
    else
        return ComputeMeshParticleTransform(i, call, particles);
}

// The custom-stream records of one call, one per particle in index order: on the stack while small.
class CustomStreamScratch
{
public:
    CustomStreamScratch(const ParticleGeometryJobData& job, const ParticleMeshTable& meshes,
                        const ParticleSystemParticles& particles, const ParticleJobScratch& scratch)
    {
        const ParticleRendererSettingsCopy& settings = job.settings;
        m_Custom = settings.useCustomVertexStreams;
        if (!m_Custom)
            return; // no records to hold: Record gives null
        // A row must hold both the bytes that the paths copy out and the bytes that the staging
        // lays down, hence the larger of the two.
        m_RowBytes = std::max(settings.customStreamBytes, ParticleStreamRowBytes(settings.streams, meshes.instanced));
        // Rounded up to a multiple of four rows, so 5 particles get 8.
        const size_t rows = (particles.Count() + 3) & ~size_t{3};
        const size_t bytes = rows * std::max<size_t>(m_RowBytes, 1);
        // With 64-byte rows, 28 particles need 1792 bytes and stay on the stack, while 30 are
        // rounded to 32 rows, 2048 bytes, and go to the heap.
        if (bytes + kScratchAlign - 1 > kStackScratchBytes)
        {
            m_Heap = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes, kScratchAlign));
            m_Rows = m_Heap;
        }
        else
        {
            m_Rows = m_Stack;
        }
        // Cleared first so that fields nobody fills are copied out as zeros and not as leftover
        // memory.
        std::memset(m_Rows, 0, bytes);
        FillCustomStreamStaging(settings.streams, m_Rows, m_RowBytes, true, job.params, &meshes, particles, scratch,
                                m_Plan, meshes.instanced);
    }
    ~CustomStreamScratch()
    {
        // Only the heap block is freed; m_Rows may point at the stack array instead.
        if (m_Heap != nullptr)
            QUARN_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy would keep m_Rows pointing into the other object's stack array, or free the same heap
    // block twice.
    CustomStreamScratch(const CustomStreamScratch&) = delete;
    CustomStreamScratch& operator=(const CustomStreamScratch&) = delete;

    // Indexed by the particle's own index, not by its position in the draw order.
    uint8_t* Record(size_t i) { return m_Custom ? m_Rows + i * m_RowBytes : nullptr; }
    const ParticleStreamPlan* Plan() const { return m_Custom ? &m_Plan : nullptr; }

private:
    alignas(kScratchAlign) uint8_t m_Stack[kStackScratchBytes - kScratchAlign + 1];
    uint8_t* m_Rows = nullptr;
    uint8_t* m_Heap = nullptr;
    uint32_t m_RowBytes = 0;
    bool m_Custom = false;
    ParticleStreamPlan m_Plan;
};

// With a single mesh the choice is settled at compile time and the particle is not looked at.
template <ParticleMeshChoice Choice>
uint32_t MeshOf(const ParticleMeshTable& meshes, const ParticleSystemParticles& particles, size_t i)
{
    if constexpr (Choice == ParticleMeshChoice::SingleMesh)
        return 0;
    else
        return SelectMeshIndex(static_cast<uint32_t>(meshes.meshCount), particles, i);
}

// base is the number of vertices written before this mesh, so indices 0, 1, 2 with base 24 become
// 24, 25, 26. Values go through memcpy because neither buffer has to be aligned.
template <class Source, class Output>
void OffsetIndices(const uint8_t* source, int32_t count, uint32_t base, uint8_t* out)
{
    for (int32_t k = 0; k < count; ++k)
    {
        Source value;
        std::memcpy(&value, source + sizeof(Source) * static_cast<size_t>(k), sizeof(value));
        const auto index = static_cast<Output>(value + base);
        std::memcpy(out + sizeof(Output) * static_cast<size_t>(k), &index, sizeof(index));
    }
}

// The mesh's whole triangles, each index plus base, in the table's output format. The formats are
// chosen before the loop, and the cursor read once: a byte store could alias it through the reference.
void WriteCopyIndices(const ParticleMeshEntry& mesh, bool output32, uint32_t base, uint8_t*& cursor)
{
    // A trailing partial triangle is dropped: 8 indices give 6. Without index data nothing is
    // written.
    const int32_t count = mesh.indexData != nullptr ? mesh.indexCount / 3 * 3 : 0;
    uint8_t* out = cursor;
    if (mesh.indexFormat == 1)
        output32 ? OffsetIndices<uint32_t, uint32_t>(mesh.indexData, count, base, out)
                 : OffsetIndices<uint32_t, uint16_t>(mesh.indexData, count, base, out);
    else
        output32 ? OffsetIndices<uint16_t, uint32_t>(mesh.indexData, count, base, out)
                 : OffsetIndices<uint16_t, uint16_t>(mesh.indexData, count, base, out);
    // The cursor moves by the full index count and not by what was written, in step with the
    // caller's indexTotal, so the next mesh starts where the table's totals expect it.
    cursor = out + static_cast<size_t>(std::max(mesh.indexCount, 0)) * (output32 ? 4 : 2);
}

// References only; the objects live in WriteParticleMeshes or in its caller for the whole call.
struct WriterInputs
{
    const ParticleMeshTable& meshes;
    const ParticleGeometryJobData& job;
    const ParticleSystemParticles& particles;
    const ParticleJobScratch& scratch;
    const MeshTransformCall& call;
    CustomStreamScratch& records;
};

// Turns a position in the draw order into a particle index; without a sorted order the two are the
// same.
size_t ParticleAt(const ParticleJobScratch& scratch, size_t position)
{
    return scratch.drawOrder != nullptr ? scratch.drawOrder[position].index : position;
}

template <ParticleMeshChoice Choice, ParticleMeshAlignment Alignment>
uint32_t WriteVertexPath(const WriterInputs& in, uint8_t* vertices, uint8_t* indices)
{
    const ParticleMeshTable& meshes = in.meshes;
    const uint64_t limit = GetGraphicsCaps().m_Has32BitIndexBuffer ? kVertexLimit32 : kVertexLimit16;
    const bool output32 = meshes.indexFormat == 1;
    const bool sheetActive = in.job.params.Has(ParticleRenderFlags::kTextureSheetActive);
    // A new cache for each call, so neither the copy variant nor a mesh address carries over from
    // another job.
    ParticleMeshCopyCache copyCache;
    const ParticleMeshCopyArgs args{in.job.settings, in.records.Plan(), in.particles, copyCache};
    const ParticleMeshSheetArgs sheet{in.job.params, in.scratch.frameValues, in.job.textureSheet};
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    uint8_t* vertexCursor = vertices;
    uint8_t* indexCursor = indices;
    const size_t count = in.particles.Count();
    uint32_t written = 0;
    for (size_t j = 0; j < count; ++j)
    {
        const size_t i = ParticleAt(in.scratch, j);
        const MeshParticleTransform transform = TransformOf<Alignment>(i, in.call, in.particles);
        const ParticleMeshEntry& mesh = meshes.meshes[MeshOf<Choice>(meshes, in.particles, i)];
        const uint64_t n = mesh.vertexData != nullptr ? mesh.vertexData->GetVertexCount() : 0;
        const uint64_t c = static_cast<uint64_t>(std::max(mesh.indexCount, 0));
        // Tested before anything is written, so a particle goes out whole or not at all, and the
        // first that does not fit ends the loop. With 1000 vertices a mesh and the 16-bit limit,
        // 65 particles are written, as a 66th would reach 66000.
        if (vertexTotal + n >= limit || vertexTotal + n > meshes.vertexTotal || indexTotal + c > meshes.indexTotal)
            break;
        if (sheetActive)
            CopyParticleMeshWithTextureSheet(mesh, i, in.scratch.colors[i], args, sheet, transform, in.records.Record(i),
                                             vertexCursor);
        else
            CopyParticleMesh(mesh, i, in.scratch.colors[i], args, transform, in.records.Record(i), vertexCursor);
        // Must run before vertexTotal grows, because the base is the position of this mesh's first
        // vertex. A null index buffer means that only vertices are wanted.
        if (indexCursor != nullptr)
            WriteCopyIndices(mesh, output32, static_cast<uint32_t>(vertexTotal), indexCursor);
        vertexTotal += n;
        indexTotal += c;
        ++written;
    }
    return written;
}

void WriteInstanceRecord(const WriterInputs& in, size_t i, const MeshParticleTransform& t, uint8_t* out)
{
    const ParticleRendererSettingsCopy& settings = in.job.settings;
    const ParticleStreamPlan* plan = in.records.Plan();
    float transform[12];
    for (int k = 0; k < 3; ++k)
        std::memcpy(transform + 3 * k, &t.linear[k], sizeof(float) * 3);
    std::memcpy(transform + 9, &t.translation, sizeof(float) * 3);
    std::memcpy(out, transform, sizeof(transform));
    uint8_t* cursor = out + kInstanceTransformBytes;
    // Without custom streams the colour is part of the record; with them it is written only if the
    // layout has it.
    if (plan == nullptr || plan->Has(Stream::Color))
    {
        std::memcpy(cursor, &in.scratch.colors[i], sizeof(ColorRGBA32));
        cursor += sizeof(ColorRGBA32);
    }
    if (plan == nullptr)
    {
        // The frame as a fractional number: a value of 0.25 over 8 frames is 2. Without frame
        // values it is 0.
        const float frame = in.scratch.frameValues != nullptr
                                ? in.scratch.frameValues[i] * static_cast<float>(in.job.params.frameCount)
                                : 0.0f;
        std::memcpy(cursor, &frame, sizeof(frame));
        return;
    }
    uint8_t* record = in.records.Record(i);
    const ParticleSystemParticles& p = in.particles;
    const Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                     p.velocity[2][i] + p.animatedVelocity[2][i]);
    // Velocity, speed and centre depend on the transform, so they are set here, over the staged
    // record and before it is copied out.
    const Vector3f oriented = Map(t.basis, v);
    const float speed = std::sqrt(SqrMagnitude(oriented));
    auto place = [&](Stream stream, const void* value, size_t bytes) {
        if (plan->Offset(stream) >= 0)
            std::memcpy(record + plan->Offset(stream), value, bytes);
    };
    place(Stream::Velocity, &oriented, sizeof(float) * 3);
    place(Stream::Speed, &speed, sizeof(speed));
    place(Stream::Center, &t.translation, sizeof(float) * 3);
    // Copied in whole floats: 18 bytes would give 16.
    std::memcpy(cursor, record, settings.customStreamBytes / 4 * 4);
}

template <ParticleMeshChoice Choice, ParticleMeshAlignment Alignment>
uint32_t WriteInstancePath(const WriterInputs& in, uint8_t* instances)
{
    const ParticleMeshTable& meshes = in.meshes;
    uint32_t slots[ParticleMeshTable::kMaxMeshes] = {};
    // Running sums give each mesh its own contiguous range of slots. Instance counts of 3, 2 and 4
    // start the ranges at 0, 3 and 5.
    for (int k = 1; k < ParticleMeshTable::kMaxMeshes; ++k)
        slots[k] = slots[k - 1] + static_cast<uint32_t>(std::max(meshes.meshes[k - 1].instanceCount, 0));
    const size_t count = in.particles.Count();
    for (size_t j = 0; j < count; ++j)
    {
        const size_t i = ParticleAt(in.scratch, j);
        const MeshParticleTransform transform = TransformOf<Alignment>(i, in.call, in.particles);
        size_t slot = j;
        // Taking the next slot of the mesh's range keeps the draw order within each mesh. The
        // table's instance counts must come from the same mesh choice, or the ranges would run
        // into each other.
        if constexpr (Choice == ParticleMeshChoice::MultiMesh)
            slot = slots[MeshOf<Choice>(meshes, in.particles, i)]++;
        WriteInstanceRecord(in, i, transform, instances + slot * meshes.instanceStride);
    }
    return static_cast<uint32_t>(count);
}
} // namespace ParticleMeshWritersCpp

template <ParticleMeshChoice Choice, ParticleMeshAlignment Alignment>
uint32_t WriteParticleMeshes(const ParticleMeshTable& meshes, const ParticleGeometryJobData& job,
                             const ParticleSystemParticles& particles, const ParticleJobScratch& scratch,
                             uint8_t* output, uint8_t* indices)
{
    using namespace ParticleMeshWritersCpp;
    // Returns before any scratch is set up; later code relies on at least one mesh being there.
    if (particles.Count() == 0 || meshes.meshCount < 1 || output == nullptr)
        return 0;
    // Lives until the chosen path returns, as both paths read its plan and write into its records.
    CustomStreamScratch records(job, meshes, particles, scratch);
    const MeshTransformCall call = PrepareTransformCall<Alignment>(job, particles);
    const WriterInputs inputs{meshes, job, particles, scratch, call, records};
    if (meshes.instanced)
        return WriteInstancePath<Choice, Alignment>(inputs, output);
    return WriteVertexPath<Choice, Alignment>(inputs, output, indices);
}

// The template's body is in a .cpp, so other translation units can link only to the variants
// instantiated here: two mesh choices by five alignments, ten in all.
#define QUARN_PARTICLE_MESH_WRITER(choice, alignment)                                                                 \
    template uint32_t WriteParticleMeshes<ParticleMeshChoice::choice, ParticleMeshAlignment::alignment>(             \
        const ParticleMeshTable&, const ParticleGeometryJobData&, const ParticleSystemParticles&,                     \
        const ParticleJobScratch&, uint8_t*, uint8_t*);
// A new alignment needs a line here and a case in WriterFor.
#define QUARN_PARTICLE_MESH_WRITERS(choice)                                                                           \
    QUARN_PARTICLE_MESH_WRITER(choice, AlignView)                                                                     \
    QUARN_PARTICLE_MESH_WRITER(choice, AlignWorld)                                                                    \
    QUARN_PARTICLE_MESH_WRITER(choice, AlignLocal)                                                                    \
    QUARN_PARTICLE_MESH_WRITER(choice, AlignFacing)                                                                   \
    QUARN_PARTICLE_MESH_WRITER(choice, AlignVelocity)
QUARN_PARTICLE_MESH_WRITERS(SingleMesh)
QUARN_PARTICLE_MESH_WRITERS(MultiMesh)
#undef QUARN_PARTICLE_MESH_WRITERS
#undef QUARN_PARTICLE_MESH_WRITER

namespace ParticleMeshWritersCpp
{
template <ParticleMeshChoice Choice> ParticleMeshWriter WriterFor(const ParticleGeometryJobData& job)
{
    using A = ParticleMeshAlignment;
    switch (job.settings.alignment)
    {
    case ParticleRenderAlignment::World: return &WriteParticleMeshes<Choice, A::AlignWorld>;
    case ParticleRenderAlignment::Local: return &WriteParticleMeshes<Choice, A::AlignLocal>;
    case ParticleRenderAlignment::Facing:
        // In a shadow caster pass, facing particles leave the switch and use the view-aligned
        // writer.
        if (!job.params.Has(ParticleRenderFlags::kShadowCasterPass))
            return &WriteParticleMeshes<Choice, A::AlignFacing>;
        break;
    case ParticleRenderAlignment::Velocity: return &WriteParticleMeshes<Choice, A::AlignVelocity>;
    default: break;
    }
    return &WriteParticleMeshes<Choice, A::AlignView>;
}
} // namespace ParticleMeshWritersCpp

ParticleMeshWriter GetParticleMeshWriter(const ParticleGeometryJobData& job)
{
    using namespace ParticleMeshWritersCpp;
    // Any count other than 1 takes the multi-mesh variant. That includes 0, for which the writer
    // returns 0 at once.
    return job.meshTable.meshCount == 1 ? WriterFor<ParticleMeshChoice::SingleMesh>(job)
                                        : WriterFor<ParticleMeshChoice::MultiMesh>(job);
}

// Adds up an instance record from the stream list. The position stream stands for the whole
// 48-byte transform, so position, colour and a stream of three floats take 48 + 4 + 12 = 64 bytes.
uint32_t ParticleMeshInstanceBytes(const uint8_t* streams)
{
    using namespace ParticleMeshWritersCpp;
    uint32_t bytes = 0;
    for (size_t i = 0; i < kMaxParticleStreams && streams[i] != kParticleStreamEnd; ++i)
    {
        const uint8_t id = streams[i];
        if (id == static_cast<uint8_t>(Stream::Position))
            bytes += kInstanceTransformBytes;
        else if (id == static_cast<uint8_t>(Stream::Color))
            bytes += 4;
        else
            bytes += 4 * ParticleStreamFloatCount(id);
    }
    return bytes;
}
