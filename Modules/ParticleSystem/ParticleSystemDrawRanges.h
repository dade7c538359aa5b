#pragma once
// What the particle renderer's draw callbacks compute from a node's copied render data before they call
// the device: the draw ranges of quads (cut into chunks whose vertices 16-bit indices reach), of meshes
// and of trails, and the batching key and class of a node. Pure functions; any thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Particles a quad chunk holds: its 65536 vertices fit 16-bit indices.
inline constexpr uint32_t kParticlesPerQuadChunk = 16384;

// The first whole vertex at or after a byte offset in a buffer of that stride.
constexpr uint32_t BaseVertexAtOffset(uint32_t byteOffset, uint32_t stride)
{
    return stride == 0 ? 0 : (byteOffset + stride - 1) / stride;
}

// One triangle-list range per chunk of at most 16384 particles, each reading the shared quad indices
// from indexStartByte: 6n indices, 4n vertices from the chunk's base vertex.
void AppendQuadDrawRanges(uint32_t particleCount, uint32_t vertexOffset, uint32_t stride, uint32_t indexStartByte,
                          dynamic_array<DrawBuffersRange>& ranges);
// One triangle-list range of a mesh slice (nothing for an index count of 0).
void AppendMeshDrawRange(uint32_t indexCount, uint32_t vertexCount, uint32_t vertexOffset, uint32_t stride,
                         uint32_t indexStartByte, dynamic_array<DrawBuffersRange>& ranges);
// One non-indexed triangle strip of a trail slice.
void AppendTrailDrawRange(uint32_t vertexCount, uint32_t vertexOffset, uint32_t stride,
                          dynamic_array<DrawBuffersRange>& ranges);

// (((h x 33) ^ w) x 33 ^ t) x 33 ^ v in 32-bit arithmetic: h the layout hash, w the trail word, t the
// texture and v the word after it.
constexpr uint32_t ComputeParticleBatchingKey(uint32_t layoutHash, uint32_t trailWord, uint32_t texture,
                                              uint32_t textureNext)
{
    return (((layoutHash * 33u) ^ trailWord) * 33u ^ texture) * 33u ^ textureNext;
}

// 1 for quads; meshes 0 with 32-bit indices, else 1; instanced meshes 12 with 32-bit indices, else 13.
int32_t ComputeParticleBatchingClass(bool meshRow, bool index32, bool instancing);
