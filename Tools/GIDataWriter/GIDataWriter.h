#pragma once
// Test-side writer of GI data folders (tests, fuzz seeds and benchmarks; the player never links it):
// the byte form of each file kind (kit objects with their magic, version, header and blocks, the
// visibility block, the RGBX texture, chart masks and probe positions), and whole systems and probe
// sets built from a small description written under a folder through the virtual file system.
#include "Runtime/Utilities/Hash128.h"
#include "StandIns/LightingKit/LightingKit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GIDataWriter
{
using Bytes = std::vector<uint8_t>;

struct Block
{
    Bytes data;
    uint16_t wordA = 0;
    uint16_t wordB = 0;
};

// magic, version, the fixed header, then each block as words, length and data.
Bytes EncodeKitObject(uint32_t magic, uint32_t version, const Bytes& header, const std::vector<Block>& blocks);
Bytes EncodeVisibility(const Bytes& data);
Bytes EncodeRGBXTexture(int32_t width, int32_t height, const std::vector<uint32_t>& texels);
Bytes EncodeChartMask(int32_t width, int32_t height, const std::vector<uint32_t>& values);
Bytes EncodeProbePositions(const std::vector<Enlighten::ClusterRecord>& positions);

// A plane of width x height output texels at z = 0, one chart, one cluster per 2 x 2 texels.
struct SystemDescription
{
    Hash128 hash;
    Hash128 guid; // the kit GUID (input workspace id and core header bytes 16 to 31); zero: the hash
    int32_t outputWidth = 4;
    int32_t outputHeight = 4;
    float texelSize = 1.0f;
    // When given, the output texels (outputWidth * outputHeight of them) and clusters in place of the
    // flat plane facing +z with a cluster per 2 x 2 texels.
    std::vector<Enlighten::InputTexel> texels;
    std::vector<Enlighten::ClusterRecord> clusters;
    // When given, one material instance GUID per output texel (the cluster albedo data's block 1).
    std::vector<Hash128> texelInstances;
};

struct ProbeSetDescription
{
    Hash128 hash;
    Hash128 guid; // core header bytes 16 to 31; zero: the hash
    std::vector<Enlighten::ClusterRecord> positions; // x, y, z and 1
};

// The six files of a system ("iws", "vis", "rsc", "rgb", "ecm", "caw") and the two of a probe set
// ("rpc", "pos") under folder, with the platform suffix "neo". False when a file could not be written.
bool WriteSystem(const std::string& folder, const SystemDescription& system);
bool WriteProbeSet(const std::string& folder, const ProbeSetDescription& probeSet);
bool WriteFile(const std::string& path, const Bytes& bytes);

// The byte form of each kind for a system or probe set (what WriteSystem and WriteProbeSet write).
Bytes SystemInputWorkspace(const SystemDescription& system);
Bytes SystemRadiosityCore(const SystemDescription& system);
Bytes SystemClusterAlbedo(const SystemDescription& system);
Bytes ProbeSetCore(const ProbeSetDescription& probeSet);

Hash128 MakeHash(uint64_t low, uint64_t high);
} // namespace GIDataWriter
