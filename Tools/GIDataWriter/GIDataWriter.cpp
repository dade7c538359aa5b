/*
 * Builds the bytes of each file of a lighting system or probe set in memory, then writes them
 * under a folder at paths made from the hash. The Encode functions lay out the plain formats, the
 * System functions and ProbeSetCore fill them from a description, and WriteSystem and
 * WriteProbeSet send the results through WriteAt, stopping at the first failure. Values are copied
 * as they lie in memory, so byte order and struct layout are those of the machine that runs this.
 */
#include "Tools/GIDataWriter/GIDataWriter.h"

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>

namespace GIDataWriter
{
namespace
{
// Shared by both core headers, whose leading fields must end before this offset.
constexpr size_t kCoreGuidOffset = 16;

// A default-constructed guid counts as not given, and the hash takes its place.
Hash128 GuidOf(const Hash128& hash, const Hash128& guid)
{
    return guid == Hash128() ? hash : guid;
}

// Copies the raw bytes, so T must be trivially copyable. memcpy is used because the end of the
// buffer need not be aligned for T.
template <class T> void Append(Bytes& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

template <class T> Bytes AsBytes(const std::vector<T>& values)
{
    Bytes out(values.size() * sizeof(T));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty())
        std::memcpy(out.data(), values.data(), out.size());
    return out;
}

std::vector<Enlighten::ClusterRecord> Clusters(const SystemDescription& system)
{
    if (!system.clusters.empty())
        return system.clusters;
    // Each cluster sits at the middle of its 2 x 2 texels and carries their area. A 4 x 4 output
    // with texel size 1 gives centres (1,1), (3,1), (1,3) and (3,3), each with area 4.
    std::vector<Enlighten::ClusterRecord> clusters;
    for (int32_t y = 0; y < system.outputHeight; y += 2)
        for (int32_t x = 0; x < system.outputWidth; x += 2)
            clusters.push_back({{(x + 1.0f) * system.texelSize, (y + 1.0f) * system.texelSize, 0.0f},
                                4.0f * system.texelSize * system.texelSize});
    return clusters;
}

core::string FilePath(const std::string& folder, const Hash128& hash, const char* extension)
{
    // The first two digits also name a subdirectory: a hash starting with 3f lands in
    // "3f/3f....vis".
    const core::string digits = Hash128ToString(hash);
    core::string relative(digits.c_str(), 2);
    relative += "/";
    relative += digits;
    relative += ".";
    relative += extension;
    return AppendPathName(core::string(folder.c_str()), relative);
}

bool WriteAt(const core::string& path, const Bytes& bytes)
{
    // The two-digit directory may not exist yet, so it is made before the file is opened.
    CreateDirectoryRecursive(DeleteLastPathNameComponent(path).c_str());
    return WriteFile(path.c_str(), bytes);
}
} // namespace

// No block count is stored, so a reader must know it for each kind. Each block costs 8 bytes
// before its data, even when empty: a 16-byte header and four blocks holding 10 data bytes in all
// make 8 + 16 + 32 + 10 = 66 bytes.
Bytes EncodeKitObject(uint32_t magic, uint32_t version, const Bytes& header, const std::vector<Block>& blocks)
{
    Bytes out;
    Append(out, magic);
    Append(out, version);
    out.insert(out.end(), header.begin(), header.end());
    for (const Block& block : blocks)
    {
        Append(out, block.wordA);
        Append(out, block.wordB);
        Append(out, static_cast<int32_t>(block.data.size()));
        out.insert(out.end(), block.data.begin(), block.data.end());
    }
    return out;
}

Bytes EncodeVisibility(const Bytes& data)
{
    Bytes out;
    Append(out, static_cast<int32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// No length is stored, so the caller must pass exactly width * height texels. A 4 x 4 texture
// takes 8 + 64 = 72 bytes.
Bytes EncodeRGBXTexture(int32_t width, int32_t height, const std::vector<uint32_t>& texels)
{
    Bytes out;
    Append(out, width);
    Append(out, height);
    const Bytes data = AsBytes(texels);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes EncodeChartMask(int32_t width, int32_t height, const std::vector<uint32_t>& values)
{
    return EncodeRGBXTexture(width, height, values);
}

// The prefix counts records, where the one in EncodeVisibility counts bytes.
Bytes EncodeProbePositions(const std::vector<Enlighten::ClusterRecord>& positions)
{
    Bytes out;
    Append(out, static_cast<uint32_t>(positions.size()));
    const Bytes data = AsBytes(positions);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes SystemInputWorkspace(const SystemDescription& system)
{
    std::vector<Enlighten::InputTexel> texels = system.texels;
    // The loop tests the description's texels, not the local copy: the copy fills up during the
    // first row, and testing it would end the loop there.
    for (int32_t y = 0; y < system.outputHeight && system.texels.empty(); ++y)
        for (int32_t x = 0; x < system.outputWidth; ++x)
            texels.push_back(
                {{(x + 0.5f) * system.texelSize, (y + 0.5f) * system.texelSize, 0.0f}, {0.0f, 0.0f, 1.0f}, 0, 0});
    const Hash128 guid = GuidOf(system.hash, system.guid);
    Bytes id(guid.bytes, guid.bytes + sizeof(guid.bytes));
    return EncodeKitObject(Enlighten::kDataObjectMagic, Enlighten::kInputWorkspaceVersion, id,
                           {{AsBytes(texels)}, {}, {}, {}});
}

Bytes SystemRadiosityCore(const SystemDescription& system)
{
    // The header's count and block 2 both come from this one vector, so they agree.
    const std::vector<Enlighten::ClusterRecord> clusters = Clusters(system);
    Bytes header;
    Append(header, Enlighten::RadSystemCoreHeader{system.outputWidth, system.outputHeight,
                                                  static_cast<int32_t>(clusters.size()), 0});
    // Grown to the full header size before the GUID is copied in, so the bytes it goes to exist
    // and the rest are zero.
    header.resize(sizeof(Enlighten::RadSystemCore::m_Header), 0);
    const Hash128 guid = GuidOf(system.hash, system.guid);
    std::memcpy(header.data() + kCoreGuidOffset, guid.bytes, sizeof(guid.bytes));
    return EncodeKitObject(Enlighten::kDataObjectMagic, Enlighten::kRadSystemCoreVersion, header,
                           {{}, {Bytes(8, 0x88)}, {AsBytes(clusters)}, {Bytes(4, 0x11)}});
}

Bytes SystemClusterAlbedo(const SystemDescription& system)
{
    // The id here is the hash itself, even when the description gives a separate guid, unlike in
    // the input workspace and the core.
    Bytes id(system.hash.bytes, system.hash.bytes + sizeof(system.hash.bytes));
    return EncodeKitObject(Enlighten::kDataObjectMagic, Enlighten::kClusterAlbedoWorkspaceMaterialDataVersion, id,
                           {{AsBytes(Clusters(system))}, {AsBytes(system.texelInstances)}});
}

Bytes ProbeSetCore(const ProbeSetDescription& probeSet)
{
    Bytes header(sizeof(Enlighten::RadProbeSetCore::m_Header), 0);
    const uint32_t count = static_cast<uint32_t>(probeSet.positions.size());
    // The count fills the first four bytes; apart from the GUID, the rest of the header stays
    // zero.
    std::memcpy(header.data(), &count, sizeof(count));
    const Hash128 guid = GuidOf(probeSet.hash, probeSet.guid);
    std::memcpy(header.data() + kCoreGuidOffset, guid.bytes, sizeof(guid.bytes));
    return EncodeKitObject(Enlighten::kDataObjectMagic, Enlighten::kRadProbeSetCoreVersion, header,
                           {{AsBytes(probeSet.positions)}, {}, {}, {}, {}});
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), FileOpenMode::Write))
        return false;
    uint64_t written = 0;
    // A short write counts as a failure, and an empty file needs no write at all.
    const bool ok = bytes.empty() || (file.Write(bytes.size(), bytes.data(), written) && written == bytes.size());
    // Close stands first so that it runs even after a failed write; the other way round, && would
    // skip it.
    return file.Close() && ok;
}

bool WriteSystem(const std::string& folder, const SystemDescription& system)
{
    // Widened before multiplying, so large sizes do not overflow int32_t.
    const size_t texels = static_cast<size_t>(system.outputWidth) * static_cast<size_t>(system.outputHeight);
    // Files written before a failure stay on disk.
    return WriteAt(FilePath(folder, system.hash, "iws.neo"), SystemInputWorkspace(system)) &&
           WriteAt(FilePath(folder, system.hash, "vis"), EncodeVisibility(Bytes(texels, 0xFF))) &&
           WriteAt(FilePath(folder, system.hash, "rsc.neo"), SystemRadiosityCore(system)) &&
           WriteAt(FilePath(folder, system.hash, "rgb"),
                   EncodeRGBXTexture(system.outputWidth, system.outputHeight,
                                     std::vector<uint32_t>(texels, 0xFFFFFFFFu))) &&
           WriteAt(FilePath(folder, system.hash, "ecm"),
                   EncodeChartMask(system.outputWidth, system.outputHeight, std::vector<uint32_t>(texels, 0))) &&
           WriteAt(FilePath(folder, system.hash, "caw"), SystemClusterAlbedo(system));
}

bool WriteProbeSet(const std::string& folder, const ProbeSetDescription& probeSet)
{
    // The same positions go out twice, as the core's first block and as a file with its own count.
    return WriteAt(FilePath(folder, probeSet.hash, "rpc.neo"), ProbeSetCore(probeSet)) &&
           WriteAt(FilePath(folder, probeSet.hash, "pos"), EncodeProbePositions(probeSet.positions));
}

Hash128 MakeHash(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.halves[0] = low;
    hash.halves[1] = high;
    return hash;
}
} // namespace GIDataWriter
