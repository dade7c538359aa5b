#pragma once
// The readers of the kit's data objects in GI data files: the framing (magic, version, fixed header,
// blocks of two words, a length and the data), the section mask that picks optional blocks, and the
// releases. Each returns the filled object or null, with nothing left allocated on failure. Objects
// and blocks come from the kit's allocator. Any thread, one stream each.
#include "StandIns/LightingKit/LightingKit.h"

#include <cstddef>
#include <cstdint>

// Alignment of every data block, array and working memory of GI records.
constexpr size_t kGIDataAlignment = 16;

Enlighten::InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections);
Enlighten::RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections);
Enlighten::RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections);
Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
// A 32-bit length, then that many bytes; null on a short read, without a message.
void* ReadVisibilityData(Geo::IGeoStream& stream);

void ReleaseInputWorkspace(Enlighten::InputWorkspace* workspace);
void ReleaseRadSystemCore(Enlighten::RadSystemCore* core);
void ReleaseRadProbeSetCore(Enlighten::RadProbeSetCore* core);
void ReleaseClusterAlbedoWorkspaceMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData* data);
void ReleaseVisibilityData(void* data);
