#pragma once
// RenderObjectData: the flat record every render loop and sort job reads, one per visible render
// node and material slot, with every sort key precomputed so the comparators touch no other memory
// than the record and a few fields of its node. Also the named values of the records: the last
// opaque render queue, the no-sorting-group word, the shadows-only flag bits.
//
// Threads: filled on the main thread; read by jobs after.
#include <cstdint>

class Shader;

// Render queues up to this one are opaque; above it transparent.
constexpr int32_t kLastOpaqueRenderQueue = 2500;
// Sorting-group words from this value up mean the node is in no group.
constexpr uint32_t kNoSortingGroup = 0xFFFFF000u;
constexpr uint32_t kSortingGroupIndexShift = 12;
// Both shadow-casting bits of a node's flags: its renderer casts shadows only and draws nothing.
constexpr uint32_t kShadowsOnlyFlagBits = 3u << 6;

struct RenderObjectData
{
    const Shader* shader; // the replacement shader when there is one, else the slot material's
    uint32_t materialKey; // bits 20-31 material instance ID; bits 0-19 custom-property hash bits 1-20
    uint32_t nodeIndex;   // in the context's node queue
    int16_t queue;        // render queue
    uint16_t subMeshIndex;
    int16_t subShaderIndex; // of the replacement shader; -1 without one
    int32_t nodeValue;      // the node's word after its flags word
    uint16_t materialIndex; // the slot index in bits 1-15
    float sortDistance;     // more negative is farther
    float viewDepth;        // negated view-space depth: larger is farther in front
    uint32_t instancingKey; // instanced materials: mesh identifier low 16 bits << 16 | sub-mesh
    uint32_t sortingKey;    // the node's (or its sorting group's) sorting word
    uint32_t sortingGroup;  // group index << 12 | order, or kNoSortingGroup and up

    uint32_t GetMaterialSlot() const { return materialIndex >> 1; }
};
