/*
 * Lays out the vertex and index bytes of one view's particle renderers, writes the quad index list
 * they share, and counts references on particle and mesh data. Planning walks the requests in
 * order with two running byte totals, which keeps the vertex slices apart, and places the shared
 * list after the last mesh indices. Snapshots rely on one counter stored in the particle arrays,
 * so each non-empty Acquire or Share must be paired with a Release.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <algorithm>

namespace ParticleSystemGeometryJobCpp
{
constexpr size_t kQuadGranule = 4;
constexpr uint32_t kIndicesPerQuad = 6;
constexpr uint32_t kVerticesPerQuad = 4;

uint32_t RoundUpTo(uint32_t value, uint32_t multiple)
{
    // Division rather than a bit mask, because a vertex stride need not be a power of two: 100
    // with multiple 24 gives 123 / 24 * 24 = 120. A zero multiple returns the value unchanged
    // instead of dividing by zero.
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace ParticleSystemGeometryJobCpp

ParticleGeometrySnapshot ParticleGeometrySnapshot::Acquire(ParticleSystem* system)
{
    if (system == nullptr)
        return ParticleGeometrySnapshot();
    ParticleGeometrySnapshot snapshot{&system->GetParticles(), &system->GetModules(), system->GetMemoryLabel()};
    snapshot.particles->refCount.fetch_add(1, std::memory_order_acq_rel);
    return snapshot;
}

ParticleGeometrySnapshot ParticleGeometrySnapshot::Share() const
{
    if (particles != nullptr)
        particles->refCount.fetch_add(1, std::memory_order_acq_rel);
    // Copying the struct adds no reference by itself; the increment above is what entitles the
    // copy to its own Release.
    return *this;
}

void ParticleGeometrySnapshot::Release()
{
    if (particles == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder.
    // Modules have no counter here and go with the particles.
    if (particles->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        QUARN_DELETE(particles, label);
        QUARN_DELETE(modules, label);
    }
    // Nulling the pointers makes a second Release on this snapshot a no-op.
    particles = nullptr;
    modules = nullptr;
}

void ReleaseParticleMeshTable(ParticleMeshTable& table)
{
    // Visits all four slots whatever meshCount says; unused ones are null and skipped.
    for (ParticleMeshEntry& entry : table.meshes)
        if (entry.sharedData != nullptr)
            entry.sharedData->Release();
    table = ParticleMeshTable{};
}

void PlanParticleGeometry(const ParticleGeometryRequest* requests, size_t count, ParticleGeometryPlan& plan)
{
    using namespace ParticleSystemGeometryJobCpp;
    plan.descriptors.clear();
    plan.slices.clear();
    plan.slices.resize_initialized(count);
    plan.sharedIndexDescriptor = -1;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    uint32_t maxQuads = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleGeometryRequest& request = requests[i];
        ParticleGeometrySlice& slice = plan.slices[i];
        // A skipped request keeps descriptor -1 and takes no bytes.
        if (request.particleCount == 0 || request.kind == ParticleGeometryKind::None)
            continue;
        const uint32_t stride = request.vertexStride;
        // Starting on a multiple of the stride makes the offset a whole vertex number: after 768
        // bytes, stride 36 starts at 792, vertex 22.
        slice.vertexOffset = RoundUpTo(vertexBytes, stride);
        DynamicVBOGeometryJobDescriptor descriptor;
        descriptor.vertexStride = stride;
        if (request.kind == ParticleGeometryKind::Meshes)
        {
            slice.indexSize = request.meshIndex32 ? 4 : kQuadIndexBytes;
            slice.indexOffset = RoundUpTo(indexBytes, slice.indexSize);
            descriptor.vertexCount = request.meshVertexTotal;
            descriptor.indexCount = request.meshIndexTotal;
            indexBytes = slice.indexOffset + request.meshIndexTotal * slice.indexSize;
        }
        else
        {
            const uint32_t quads = static_cast<uint32_t>(RoundUpParticles(request.particleCount, kQuadGranule));
            descriptor.vertexCount = kVerticesPerQuad * quads;
            maxQuads = std::max(maxQuads, quads);
        }
        descriptor.indexStride = slice.indexSize;
        vertexBytes = slice.vertexOffset + descriptor.vertexCount * stride;
        // Descriptor numbers run behind request numbers once a request is skipped, so the slice
        // records its own.
        slice.descriptor = static_cast<int32_t>(plan.descriptors.size());
        plan.descriptors.push_back(descriptor);
    }
    if (maxQuads > 0)
    {
        // A second pass is needed because the shared list's offset is known only once every mesh
        // has been placed. Index sizes are 2 or 4, so this offset is already even.
        for (size_t i = 0; i < count; ++i)
            if (plan.slices[i].descriptor >= 0 && requests[i].kind == ParticleGeometryKind::Quads)
                plan.slices[i].indexOffset = indexBytes;
        const uint32_t quads = std::min(maxQuads, kMaxSharedQuads);
        DynamicVBOGeometryJobDescriptor shared;
        shared.indexCount = kIndicesPerQuad * quads;
        shared.vertexStride = 1;
        shared.indexStride = kQuadIndexBytes;
        plan.sharedIndexDescriptor = static_cast<int32_t>(plan.descriptors.size());
        plan.descriptors.push_back(shared);
        indexBytes += kIndicesPerQuad * kQuadIndexBytes * quads;
    }
    plan.vertexBytes = vertexBytes;
    plan.indexBytes = indexBytes;
}

void WriteSharedQuadIndices(uint16_t* indices, uint32_t quadCount)
{
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        // The highest quad allowed by kMaxSharedQuads, 16383, has base 65532 and last index 65535;
        // a larger quadCount would wrap around.
        const auto b = static_cast<uint16_t>(4 * q);
        uint16_t* out = indices + 6 * static_cast<size_t>(q);
        out[0] = b;
        out[1] = static_cast<uint16_t>(b + 1);
        out[2] = static_cast<uint16_t>(b + 2);
        out[3] = b;
        out[4] = static_cast<uint16_t>(b + 2);
        out[5] = static_cast<uint16_t>(b + 3);
    }
}
