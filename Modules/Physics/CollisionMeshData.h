#pragma once
// What lies between an engine Mesh and the kit's cooking: the mesh's collision data as plain arrays
// (`ExtractCollisionData`), the growable byte stream cooked data is written into and read back from
// (`MemoryStream`), and the holder of a kit cooking object with the engine's fixed parameters
// (`FastCooker`). Main thread, as the meshes they read.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <cstdint>

class Mesh;

// Bits of ExtractCollisionData's flags.
namespace CollisionExtraction
{
constexpr uint32_t kNoWelding = 1u << 1; // keep vertices of equal position apart
} // namespace CollisionExtraction

// The positions (three floats a vertex), every sub-mesh's triangles in order as 32-bit indices and, for
// each vertex of the mesh, the index of the vertex it became. Unless kNoWelding, vertices whose
// positions are bit for bit equal are merged (the first of each kept, in mesh order) and the indices go
// through the remap table. False without vertices (nothing logged) and, after an error naming the mesh,
// for a mesh that keeps no readable copy of its data.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                          dynamic_array<uint32_t>& remap, uint32_t flags);

// A byte stream over a buffer of its own (made with a null buffer: capacity bytes under the label,
// 16-byte aligned, freed with the stream) or over the caller's (not owned; capacity is what may be read
// or written). Writing past the capacity moves the bytes into a larger buffer of the stream's own;
// reads stop at the capacity.
class MemoryStream final : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    // A growth of at most this many bytes is rounded up to it.
    static constexpr uint32_t kMinGrowth = 4096;

    MemoryStream(void* buffer, uint32_t capacity, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends count bytes (growing first when length + count reaches the capacity); returns count.
    physx::PxU32 write(const void* source, physx::PxU32 count) override;
    // Copies from the read position, cut at the capacity; returns the bytes copied.
    physx::PxU32 read(void* destination, physx::PxU32 count) override;

    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool m_OwnsBuffer;
    MemLabelId m_Label;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Length = 0;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// A kit cooking object made with the engine's fixed parameters, released with the holder.
class FastCooker
{
public:
    // Without a foundation: a warning, and no cooking object.
    explicit FastCooker(physx::PxFoundation* foundation);
    ~FastCooker();
    FastCooker(const FastCooker&) = delete;
    FastCooker& operator=(const FastCooker&) = delete;

    // The fixed parameters for a tolerance scale (the skin width and the area-test epsilon scale with its
    // length; the physics context's cooking object starts from them too).
    static physx::PxCookingParams MakeParams(const physx::PxTolerancesScale& scale);
    physx::PxCooking* GetCooking() const { return m_Cooking; }

private:
    physx::PxCooking* m_Cooking = nullptr;
};
