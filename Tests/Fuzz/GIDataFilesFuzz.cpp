// The GI data file readers on any bytes: the first input byte picks the kind (input workspace, radiosity
// core with a section mask from the second byte, probe-set core, cluster albedo data, visibility data,
// RGBX texture, chart mask, probe positions), the rest is the file, read from memory through the GI data
// stream. Properties: nothing crashes or reads outside the file; a kit object's blocks hold no more
// than the file did; every block the kit's allocator gave out comes back once the result is released;
// and a failing checked reader logs exactly one message.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/QuarnGeoStream.h"
#include "Runtime/GI/RadiosityData.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "StandIns/LightingKit/LightingKit.h"
#include "StandIns/LightingKit/Materials.h"

#include <cstring>

#include <vector>

namespace GIDataFilesFuzz
{
enum Kind : uint8_t
{
    kInputWorkspace,
    kRadSystemCore,
    kRadProbeSetCore,
    kClusterAlbedo,
    kVisibility,
    kRGBXTexture,
    kChartMask,
    kPositions,
    kKindCount
};

template <size_t N> void CheckBlocks(const Enlighten::DataBlock (&blocks)[N], size_t fileSize)
{
    size_t total = 0;
    for (const Enlighten::DataBlock& block : blocks)
        if (block.m_Data != nullptr)
        {
            FUZZ_CHECK(block.m_Length > 0);
            total += static_cast<size_t>(block.m_Length);
        }
    FUZZ_CHECK(total <= fileSize);
}

// The material functions over cluster albedo data as read: its block 1 names the instance of each
// texel. The first texel's instance is made dynamic and given a colour, which must reach exactly the
// emissive buffer's texels of that instance, within the buffer.
void ExerciseMaterials(const Enlighten::ClusterAlbedoWorkspaceMaterialData& data)
{
    constexpr size_t kTexels = 16;
    const size_t workspaceSize = Enlighten::CalcDynamicMaterialWorkspaceSize(&data);
    const size_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(&data);
    std::vector<Enlighten::InputTexel> texels(kTexels);
    Enlighten::InputWorkspace input{};
    input.m_Blocks[0].m_Data = texels.data();
    input.m_Blocks[0].m_Length = static_cast<int32_t>(kTexels * sizeof(Enlighten::InputTexel));
    void* workspace = Enlighten::CreateDynamicMaterialWorkspace(&data, Geo::GeoAlloc(workspaceSize, 16));
    void* lookup = Geo::GeoAlloc(lookupSize, 16);
    void* emissive = Enlighten::CreateEmissiveBuffer(&input, Geo::GeoAlloc(Enlighten::CalcEmissiveBufferSize(&input), 16));
    FUZZ_CHECK(workspace != nullptr && lookup != nullptr && emissive != nullptr);
    const Enlighten::DataBlock& block = data.m_Blocks[1];
    if (block.m_Data != nullptr && static_cast<size_t>(block.m_Length) >= sizeof(Geo::GeoGuid))
    {
        Geo::GeoGuid instance;
        std::memcpy(&instance, block.m_Data, sizeof(instance));
        const float colour[3] = {1.0f, 2.0f, 3.0f};
        FUZZ_CHECK(Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, &data, instance, Enlighten::kAllGuids,
                                                                  Enlighten::kAllGuids, lookup));
        FUZZ_CHECK(Enlighten::SetMaterialEmissiveColour(workspace, &data, instance, Enlighten::kAllGuids,
                                                        Enlighten::kAllGuids, lookup, colour));
        FUZZ_CHECK(Enlighten::UpdateEmissiveBuffer(workspace, &data, emissive));
        std::vector<float> albedo(kTexels * 3), emission(kTexels * 3);
        FUZZ_CHECK(Enlighten::ReadTexelMaterials(emissive, emissive, kTexels, albedo.data(), emission.data()));
        FUZZ_CHECK(emission[0] == 1.0f && emission[1] == 2.0f && emission[2] == 3.0f);
    }
    Geo::GeoFree(emissive);
    Geo::GeoFree(lookup);
    Geo::GeoFree(workspace);
}

// Runs one reader; returns the number of log entries it must have made at most.
void Read(Kind kind, uint32_t sections, Geo::IGeoStream& stream, size_t fileSize)
{
    LogCapture log;
    bool checked = false;
    bool failed = false;
    switch (kind)
    {
    case kInputWorkspace:
        if (Enlighten::InputWorkspace* object = ReadInputWorkspace(stream, sections))
            CheckBlocks(object->m_Blocks, fileSize), ReleaseInputWorkspace(object);
        else
            failed = checked = true;
        break;
    case kRadSystemCore:
        if (Enlighten::RadSystemCore* object = ReadRadSystemCore(stream, sections))
            CheckBlocks(object->m_Blocks, fileSize), ReleaseRadSystemCore(object);
        else
            failed = checked = true;
        break;
    case kRadProbeSetCore:
        if (Enlighten::RadProbeSetCore* object = ReadRadProbeSetCore(stream, sections))
            CheckBlocks(object->m_Blocks, fileSize), ReleaseRadProbeSetCore(object);
        else
            failed = checked = true;
        break;
    case kClusterAlbedo:
        if (Enlighten::ClusterAlbedoWorkspaceMaterialData* object = ReadClusterAlbedoWorkspaceMaterialData(stream))
            CheckBlocks(object->m_Blocks, fileSize), ExerciseMaterials(*object),
                ReleaseClusterAlbedoWorkspaceMaterialData(object);
        break;
    case kVisibility:
        ReleaseVisibilityData(ReadVisibilityData(stream));
        break;
    case kRGBXTexture:
    {
        Geo::GeoRGBXTexture* texture = Geo::CreateGeoRGBXTexture();
        if (texture->Load(stream, -1))
            FUZZ_CHECK(static_cast<uint64_t>(texture->GetWidth()) * static_cast<uint64_t>(texture->GetHeight()) * 4 <=
                       fileSize);
        Geo::ReleaseGeoRGBXTexture(texture);
        break;
    }
    case kChartMask:
    {
        ChartMask* mask = CreateChartMask(0, 0);
        ReadChartMask(*mask, stream);
        FreeChartMask(mask);
        break;
    }
    default:
    {
        ProbeSetPositions* positions = CreateProbeSetPositions();
        if (ReadProbeSetPositions(*positions, stream))
            FUZZ_CHECK(positions->positions.size() * sizeof(ProbePosition) <= fileSize);
        FreeProbeSetPositions(positions);
        break;
    }
    }
    // A refused kit object says why once (a wrong version says nothing); other readers stay silent.
    FUZZ_CHECK(log.GetEntries().size() <= ((checked && failed) ? 1u : (kind == kClusterAlbedo ? 1u : 0u)));
}
} // namespace GIDataFilesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GIDataFilesFuzz;
    if (size < 2)
        return 0;
    const Kind kind = static_cast<Kind>(data[0] % kKindCount);
    const uint32_t sections = data[1] == 0xFF ? Enlighten::kAllSections : data[1];
    std::vector<uint8_t> file(data + 2, data + size);
    file.reserve(file.size() + 1); // a buffer even for an empty file
    const int64_t blocksAtStart = Geo::MemGIAllocator::GetLiveBlockCount();
    {
        FileAccessor accessor;
        FUZZ_CHECK(
            accessor.Open(CreateEntryForMemoryBlock(kMemFile, FileOpenMode::Read, file.data(), file.size(), false),
                          FileOpenMode::Read));
        QuarnGeoStream stream(accessor);
        Read(kind, sections, stream, file.size());
        accessor.Close();
    }
    FUZZ_CHECK(Geo::MemGIAllocator::GetLiveBlockCount() == blocksAtStart);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <fstream>
#include <string>

namespace GIDataFilesFuzz
{
bool WriteSeed(const std::string& folder, const char* name, Kind kind, uint8_t sections,
               const GIDataWriter::Bytes& file)
{
    std::ofstream out(folder + "/seed-" + name, std::ios::binary);
    out.put(static_cast<char>(kind));
    out.put(static_cast<char>(sections));
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}
} // namespace GIDataFilesFuzz

int main(int argc, char** argv)
{
    using namespace GIDataFilesFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    GIDataWriter::SystemDescription system;
    system.hash = GIDataWriter::MakeHash(0x0123456789abcdefull, 0xfedcba9876543210ull);
    system.outputWidth = 4;
    system.outputHeight = 2;
    GIDataWriter::ProbeSetDescription probeSet;
    probeSet.positions = {{{0, 1, 2}, 1}, {{3, 4, 5}, 1}};
    const GIDataWriter::Bytes core = GIDataWriter::SystemRadiosityCore(system);
    bool ok = WriteSeed(folder, "iws", kInputWorkspace, 0xFF, GIDataWriter::SystemInputWorkspace(system));
    ok = WriteSeed(folder, "rsc-mask4", kRadSystemCore, 4, core) && ok;
    ok = WriteSeed(folder, "rsc-cut", kRadSystemCore, 0xFF, GIDataWriter::Bytes(core.begin(), core.end() - 3)) && ok;
    ok = WriteSeed(folder, "rpc", kRadProbeSetCore, 0xFF, GIDataWriter::ProbeSetCore(probeSet)) && ok;
    ok = WriteSeed(folder, "caw", kClusterAlbedo, 0, GIDataWriter::SystemClusterAlbedo(system)) && ok;
    GIDataWriter::SystemDescription instances = system;
    for (int32_t i = 0; i < 8; ++i)
        instances.texelInstances.push_back(GIDataWriter::MakeHash(i < 4 ? 1 : 2, 3));
    ok = WriteSeed(folder, "caw-instances", kClusterAlbedo, 0, GIDataWriter::SystemClusterAlbedo(instances)) && ok;
    ok = WriteSeed(folder, "vis", kVisibility, 0, GIDataWriter::EncodeVisibility({1, 2, 3, 4, 5})) && ok;
    ok = WriteSeed(folder, "rgb", kRGBXTexture, 0, GIDataWriter::EncodeRGBXTexture(2, 1, {0xff00ff00u, 7})) && ok;
    ok = WriteSeed(folder, "ecm", kChartMask, 0, GIDataWriter::EncodeChartMask(3, 2, {0, 0, 1, 1, 2, 2})) && ok;
    ok = WriteSeed(folder, "pos", kPositions, 0, GIDataWriter::EncodeProbePositions(probeSet.positions)) && ok;
    return ok ? 0 : 1;
}
#endif
