// GI data file names, their opening with the archive fallback, and the readers of each kind.
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

namespace
{
using GIDataWriter::Bytes;

// Bytes 0 to 15 in order, so each byte of the hash is different and a wrong byte or digit order
// shows in the file name.
Hash128 CountingHash()
{
    Hash128 hash;
    for (uint8_t i = 0; i < 16; ++i)
        hash.bytes[i] = i;
    return hash;
}

TEST(GIFileNames, PathsAndSuffixes)
{
    // The folder is the first byte of the hash in hex, here 00, and the file name repeats all
    // sixteen bytes before the suffix.
    EXPECT_EQ(GetGIFileRelativePath(CountingHash(), "rsc.neo"), "00/000102030405060708090a0b0c0d0e0f.rsc.neo");
    EXPECT_EQ(GetGIFileRelativePath(CountingHash(), "vis"), "00/000102030405060708090a0b0c0d0e0f.vis");
    // -1 gives the same suffix as platform 5. The numbers without a suffix of their own, negative
    // ones included, give "nil" and not a null pointer.
    const std::pair<int32_t, const char*> suffixes[] = {{0, "ref"}, {1, "sse"},  {2, "nil"}, {5, "neo"},
                                                        {7, "nil"}, {-1, "neo"}, {-2, "nil"}};
    for (const auto& [platform, suffix] : suffixes)
        EXPECT_STREQ(GetGIPlatformSuffix(platform), suffix) << platform;
}

// Supplies the prefix that decides whether a folder counts as lying in an archive, and so whether
// a missing file is looked for a second time.
class BundlePrefix : public IAssetBundle
{
public:
    const char* GetArchivePrefix() const override { return "archive:/"; }
};

class GIHashFileTest : public GIFileTest
{
protected:
    // The test registers a bundle object that lives on its own stack. Clearing the pointer here
    // also covers a test that an ASSERT ends early, so no later test sees the old address.
    ~GIHashFileTest() override { SetIAssetBundle(nullptr); }
};

TEST_F(GIHashFileTest, AMissingFileInAnArchiveFolderIsRetriedUnderLightmaps)
{
    MemoryFileSystem archive("archive:/");
    ASSERT_TRUE(GetFileSystem().Mount(&archive));
    BundlePrefix bundles;
    SetIAssetBundle(&bundles);
    const std::string relative = GetGIFileRelativePath(CountingHash(), "vis").c_str();
    // The file lies only under Lightmaps, while the read asks for bundle/scene/gi. The retry keeps
    // the first folder and replaces the rest: archive:/bundle/scene/gi/00/... becomes
    // archive:/bundle/Lightmaps/00/...
    ASSERT_TRUE(GIDataWriter::WriteFile("archive:/bundle/Lightmaps/" + relative, GIDataWriter::EncodeVisibility({1})));

    void* visibility = nullptr;
    {
        LogCapture log;
        EXPECT_TRUE(ReadVisibilityDataFile(visibility, "archive:/bundle/scene/gi", CountingHash(), -1, false));
        // The read was not quiet, so an empty log means that the first miss goes unreported when
        // the retry finds the file.
        EXPECT_TRUE(Errors(log).empty());
    }
    ASSERT_NE(visibility, nullptr);
    // The fixture's destructor compares the kit's live block count with the one at the start, so
    // data left unreleased fails the test after its body has ended.
    ReleaseVisibilityData(visibility);

    // A folder outside the archive prefix is never retried.
    ASSERT_TRUE(GIDataWriter::WriteFile(Path("bundle/Lightmaps/" + relative), GIDataWriter::EncodeVisibility({1})));
    {
        LogCapture log;
        EXPECT_FALSE(ReadVisibilityDataFile(visibility, Path("bundle/scene/gi").c_str(), CountingHash(), -1, false));
        // A failed read has to leave the pointer null, so that a caller can tell it from a loaded
        // file.
        EXPECT_EQ(visibility, nullptr);
        const std::vector<std::string> errors = Errors(log);
        ASSERT_EQ(errors.size(), 1u);
        // The absolute path is the one first asked for; the Lightmaps folder does not appear in
        // it, as no retry took place.
        EXPECT_EQ(errors[0], "Failed opening GI file at relative path: '" + relative + "'. Absolute path: '" +
                                 Path("bundle/scene/gi/") + relative + "'.\n");
    }
    GetFileSystem().Unmount(&archive);
}

TEST_F(GIHashFileTest, QuietModeSilencesTheFileErrorsOnly)
{
    // Eight bytes that are no valid albedo data: the file opens, so the failure comes from parsing
    // and not from a missing file.
    Write("gi/" + std::string(GetGIFileRelativePath(CountingHash(), "caw").c_str()), {1, 2, 3, 4, 5, 6, 7, 8});
    const char* const kitMessage = "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format";
    {
        LogCapture log;
        Enlighten::RadSystemCore* core = nullptr;
        EXPECT_FALSE(ReadRadSystemCoreFile(core, Path("gi").c_str(), CountingHash(), -1, true)); // missing
        // A missing file is a file error, so quiet mode leaves nothing in the log.
        EXPECT_TRUE(Errors(log).empty());
        Enlighten::ClusterAlbedoWorkspaceMaterialData* albedo = nullptr;
        EXPECT_FALSE(ReadClusterAlbedoFile(albedo, Path("gi").c_str(), CountingHash(), -1, true));
        EXPECT_EQ(Errors(log), std::vector<std::string>{kitMessage}); // the kit's own message stays
    }
    LogCapture log;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* albedo = nullptr;
    EXPECT_FALSE(ReadClusterAlbedoFile(albedo, Path("gi").c_str(), CountingHash(), -1, false));
    EXPECT_EQ(albedo, nullptr);
    // The kit reports first, while parsing; the reader adds its own line, with the relative path,
    // once the kit has failed. Quiet mode drops only that second line.
    const std::vector<std::string> expected = {kitMessage,
                                               "Failed reading from: '00/000102030405060708090a0b0c0d0e0f.caw'.\n"};
    EXPECT_EQ(Errors(log), expected);
}

// One row: the bytes of a chart mask or positions file and whether it reads.
struct SmallFileCase
{
    const char* name;
    // Serves both as the file suffix and as the choice of reader in the loop.
    const char* kind;
    Bytes file;
    bool reads;
    // The number of mask values or positions expected. It is compared only when the file reads, so
    // failing rows hold 0.
    size_t values;
};

TEST_F(GIHashFileTest, ChartMasksAndPositions)
{
    // A mask needs width * height values: 3 x 2 takes six, so five fail, while 0 x 5 takes none
    // and reads as an empty mask. The hand-written bytes start with a little-endian 32-bit number:
    // width 3 with no height after it, and a count of 9 followed by just three bytes. Both must be
    // refused, not read past their end.
    const SmallFileCase cases[] = {
        {"width 0", "ecm", GIDataWriter::EncodeChartMask(0, 5, {}), true, 0},
        {"3 x 2 with five values", "ecm", GIDataWriter::EncodeChartMask(3, 2, {1, 2, 3, 4, 5}), false, 0},
        {"3 x 2", "ecm", GIDataWriter::EncodeChartMask(3, 2, {1, 2, 3, 4, 5, 6}), true, 6},
        {"height missing", "ecm", {3, 0, 0, 0}, false, 0},
        {"count 0", "pos", GIDataWriter::EncodeProbePositions({}), true, 0},
        {"two positions", "pos", GIDataWriter::EncodeProbePositions({{{1, 2, 3}, 1}, {{4, 5, 6}, 1}}), true, 2},
        {"count past the end", "pos", {9, 0, 0, 0, 1, 2, 3}, false, 0},
    };
    for (const SmallFileCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Rows of one kind share a path, so each write replaces the file of the row before.
        Write("gi/" + std::string(GetGIFileRelativePath(CountingHash(), row.kind).c_str()), row.file);
        LogCapture log;
        if (std::string(row.kind) == "ecm")
        {
            ChartMask* mask = nullptr;
            EXPECT_EQ(ReadChartMaskFile(mask, Path("gi").c_str(), CountingHash(), -1, true), row.reads);
            EXPECT_EQ(mask != nullptr, row.reads);
            if (mask != nullptr)
            {
                // An empty mask is a valid object whose values pointer is null, so code using a
                // mask has to check that pointer as well as the mask itself.
                EXPECT_EQ(row.values == 0, mask->values == nullptr);
                if (row.values == 6)
                {
                    // The last value, at index 1 * 3 + 2 = 5, shows that the whole array was read.
                    EXPECT_EQ(mask->values[5], 6u);
                }
            }
            // Also reached with a null mask after a refused file, so freeing has to accept null.
            // The same goes for the positions below.
            FreeChartMask(mask);
        }
        else
        {
            ProbeSetPositions* positions = nullptr;
            EXPECT_EQ(ReadProbeSetPositionsFile(positions, Path("gi").c_str(), CountingHash(), -1, true), row.reads);
            EXPECT_EQ(positions != nullptr, row.reads);
            if (positions != nullptr)
            {
                EXPECT_EQ(positions->positions.size(), row.values);
                if (row.values == 2)
                {
                    EXPECT_EQ(positions->positions[1].values[2], 6.0f);
                }
            }
            FreeProbeSetPositions(positions);
        }
    }
}

TEST_F(GIHashFileTest, AWrittenSystemAndProbeSetReadBack)
{
    // No texels are given, so the writer makes one for each output texel: 6 * 4 = 24, the count
    // the workspace length is checked against below.
    GIDataWriter::SystemDescription system;
    system.hash = CountingHash();
    system.outputWidth = 6;
    system.outputHeight = 4;
    ASSERT_TRUE(GIDataWriter::WriteSystem(Path("gi"), system));
    GIDataWriter::ProbeSetDescription probeSet;
    // A hash different from the system's, so the files of the two do not mix in the shared folder.
    probeSet.hash = GIDataWriter::MakeHash(7, 9);
    probeSet.positions = {{{0, 1, 2}, 1}, {{3, 4, 5}, 1}, {{6, 7, 8}, 1}};
    ASSERT_TRUE(GIDataWriter::WriteProbeSet(Path("gi"), probeSet));

    const core::string folder(Path("gi").c_str());
    RadiosityData data;
    data.hash = system.hash;
    LogCapture log;
    EXPECT_TRUE(ReadInputWorkspaceFile(data.inputWorkspace, folder, system.hash, -1, false));
    EXPECT_TRUE(ReadVisibilityDataFile(data.visibilityData, folder, system.hash, -1, false));
    EXPECT_TRUE(ReadRadSystemCoreFile(data.radiosityCore, folder, system.hash, -1, false));
    EXPECT_TRUE(ReadRGBXTextureFile(data.rgbxTexture, folder, system.hash, -1, false));
    EXPECT_TRUE(ReadChartMaskFile(data.chartMask, folder, system.hash, -1, false));
    EXPECT_TRUE(ReadClusterAlbedoFile(data.clusterAlbedoWorkspaceMaterialData, folder, system.hash, -1, false));
    // None of the six reads was quiet, so an empty log shows that every file was found and parsed
    // without complaint.
    EXPECT_TRUE(Errors(log).empty());
    ASSERT_NE(data.inputWorkspace, nullptr);
    EXPECT_EQ(data.inputWorkspace->m_Blocks[0].m_Length, static_cast<int32_t>(24 * sizeof(Enlighten::InputTexel)));
    ASSERT_NE(data.radiosityCore, nullptr);
    EXPECT_EQ(data.radiosityCore->m_Blocks[1].m_Data, nullptr); // bit 8 is not loaded by the file reader
    // The 24 texels end up in 6 cluster records, one for every four texels.
    EXPECT_EQ(data.radiosityCore->m_Blocks[2].m_Length, static_cast<int32_t>(6 * sizeof(Enlighten::ClusterRecord)));
    ASSERT_NE(data.rgbxTexture, nullptr);
    EXPECT_EQ(data.rgbxTexture->GetWidth(), 6);
    ASSERT_NE(data.chartMask, nullptr);
    EXPECT_EQ(data.chartMask->height, 4);
    // Has to give back all that the six reads allocated from the kit, or the fixture's block count
    // will not match at the end.
    ReleaseRadiosityData(data);

    ProbeSetData probes;
    EXPECT_TRUE(ReadRadProbeSetCoreFile(probes.radProbeSetCore, folder, probeSet.hash, -1, false));
    EXPECT_TRUE(ReadProbeSetPositionsFile(probes.positions, folder, probeSet.hash, -1, false));
    ASSERT_NE(probes.positions, nullptr);
    EXPECT_EQ(probes.positions->positions.size(), 3u);
    ReleaseProbeSetData(probes);
}
} // namespace
