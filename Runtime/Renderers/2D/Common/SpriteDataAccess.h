#pragma once
// Writing per-vertex arrays into a sprite mesh's channels from outside its own mesh building (the
// loader of older sprite data moves a stored skin into the blend-weight channel this way).
// Threads: main thread; the caller owns the shared data alone (unshared first).
#include <cstdint>

struct SharedMeshData;

namespace SpriteDataAccess
{
// The channel numbers the writer takes: the vertex channels 0 to 11 and the skin, which fills the
// blend-weight and blend-index channels together with one BoneWeights4 a vertex.
constexpr int32_t kFirstChannel = 0;
constexpr int32_t kSkinChannel = 12;

// Bytes of one source element of the channel (0 for a channel the writer refuses).
uint32_t GetChannelElementSize(int32_t channel);

// Copies one element a vertex (vertex-count elements, element i to vertex i) into the channel, adding the
// channel to the layout first when the mesh lacks it (the skin adds both blend channels), keeping the
// other channels' data. A channel outside 0 to 12 logs an error and changes nothing.
void SetChannelData(SharedMeshData& mesh, int32_t channel, const void* elements);
} // namespace SpriteDataAccess
