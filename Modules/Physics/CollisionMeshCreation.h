#pragma once
// Engine meshes turned into the kit's collision meshes with the kit cooking interface of the physics
// context: cooked into the byte form a collision mesh is stored in, or made straight into a live
// convex or triangle kit mesh. The creation calls set the shared cooking interface's parameters for
// their duration and restore them on every path, so two of them must not overlap: main thread.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class Mesh;

// A mesh collider's cooking option bits.
namespace MeshCookingOptions
{
constexpr int32_t kFasterSimulation = 2; // cooking hint: simulation speed over cooking speed
constexpr int32_t kMeshCleaning = 4;     // the kit cleans the mesh (else its disable-cleaning bit is set)
constexpr int32_t kNoWelding = 8;        // the engine does not weld the vertices first
constexpr int32_t kDefault = kFasterSimulation | kMeshCleaning | kNoWelding;
} // namespace MeshCookingOptions

// Transform flags of the cooking calls: 0 takes the vertices as stored; any other value transforms
// them by the matrix first, and the kMirrored bit (a mirroring transform) flips a triangle mesh's
// triangles.
namespace MeshCookingTransform
{
constexpr int32_t kAsStored = 0;
constexpr int32_t kMirrored = 4;
} // namespace MeshCookingTransform

// The physics context's cooking interface; null before start-up.
physx::PxCooking* GetPhysicsCooking();

// The kit descriptions over the arrays (which must outlive them): a convex hull to compute with a vertex
// limit and quantized count of 255 each, or the triangles, flipped on request.
physx::PxConvexMeshDesc MakeConvexMeshDesc(const dynamic_array<Vector3f>& vertices);
physx::PxTriangleMeshDesc MakeTriangleMeshDesc(const dynamic_array<Vector3f>& vertices,
                                               const dynamic_array<uint32_t>& indices, bool flipped);

// Extracts (welding), transforms as the flags ask and cooks into the stream. False when the extraction
// or the kit fails; a failed convex cook logs the kit's reason with the mesh's name and instance ID.
bool CookMeshData(Mesh& mesh, bool convex, const Matrix3x3f& matrix, int32_t transformFlags,
                  physx::PxOutputStream& stream, uint32_t extractionFlags = 0);
// The byte form of the mesh as stored (the cooking record's first word 0 meanwhile); emptied when
// cooking fails. With cooking options, the hint, the cleaning bit and the welding are the options'
// as for a live mesh; without, the interface's parameters and welded vertices.
bool CookMeshToBytes(Mesh& mesh, bool convex, dynamic_array<uint8_t>& out,
                     std::optional<int32_t> cookingOptions = std::nullopt);
// A live kit mesh cooked with the options (hint and cleaning bit set for the call, parameters restored
// after); null on failure, nothing logged.
physx::PxBase* CreateKitMeshWithOptions(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix3x3f& matrix,
                                        int32_t transformFlags);
physx::PxBase* CreateKitMesh(Mesh& mesh, bool convex, const Matrix3x3f& matrix, int32_t transformFlags,
                             uint32_t extractionFlags);
// A live kit mesh from the byte form (its reader checks every count); null, after the kit's message,
// for bytes that are cut short or inconsistent, or without a physics object.
physx::PxBase* CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t size);
// A live kit height field made through the cooking interface with the physics object's insertion
// callback; null, after the kit's message, for an invalid description, or before start-up.
physx::PxBase* CreateKitHeightField(const physx::PxHeightFieldDesc& desc);
// Drops the caller's reference to a kit mesh or height field; nothing for null.
void ReleaseKitMesh(physx::PxBase* mesh);
