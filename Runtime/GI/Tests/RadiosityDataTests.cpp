// The system record's on-demand working memory and its sizes.
#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/RadiosityData.h"
#include "Runtime/GI/Tests/GITestSupport.h"

namespace
{
class GIRecordTest : public GIFileTest
{
protected:
    // The three kit objects a system needs for its working memory, read from the writer's bytes.
    void Load(RadiosityData& data, const GIDataWriter::SystemDescription& system, bool withAlbedo)
    {
        Write("iws", GIDataWriter::SystemInputWorkspace(system));
        Write("rsc", GIDataWriter::SystemRadiosityCore(system));
        Write("caw", GIDataWriter::SystemClusterAlbedo(system));
        {
            // Each stream sits in its own block because the three share m_File: one must be gone
            // before the file is opened on the next name.
            Open("iws");
            QuarnGeoStream stream(m_File);
            data.inputWorkspace = ReadInputWorkspace(stream, Enlighten::kAllSections);
        }
        {
            Open("rsc");
            QuarnGeoStream stream(m_File);
            data.radiosityCore = ReadRadSystemCore(stream, Enlighten::kSection4);
        }
        // Without this step the record has no cluster albedo data, which is the case where working
        // memory must be refused.
        if (withAlbedo)
        {
            Open("caw");
            QuarnGeoStream stream(m_File);
            data.clusterAlbedoWorkspaceMaterialData = ReadClusterAlbedoWorkspaceMaterialData(stream);
        }
        m_File.Close();
    }
};

bool AllZero(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

TEST_F(GIRecordTest, AnOutputOf16By8GivesHalfSizedZeroedTextureData)
{
    GIDataWriter::SystemDescription system;
    system.outputWidth = 16;
    system.outputHeight = 8;
    RadiosityData data;
    Load(data, system, true);
    int32_t width = 0;
    int32_t height = 0;
    // The halves of 16 by 8 are 8 by 4, or 32 texels. The sizes checked below follow from that:
    // 128 bytes of albedo are 4 per texel, and 256 bytes of emissive are 8 per texel.
    ASSERT_TRUE(GetSystemOutputSize(data, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    // No explicit setup call comes first: the getter itself makes the working memory on demand,
    // and a later call must return the same pointer.
    void* albedo = GetAlbedoTextureData(data);
    ASSERT_NE(albedo, nullptr);
    EXPECT_TRUE(AllZero(albedo, 128));
    EXPECT_TRUE(AllZero(GetEmissiveTextureData(data), 256));
    EXPECT_NE(GetDynamicMaterialWorkspace(data), nullptr);
    EXPECT_NE(GetAlbedoBuffer(data), nullptr);
    EXPECT_NE(GetEmissiveBuffer(data), nullptr);
    EXPECT_EQ(GetAlbedoTextureData(data), albedo); // made once
    EXPECT_EQ(reinterpret_cast<uintptr_t>(albedo) % 16, 0u);
    ReleaseRadiosityData(data);
    // Release also clears the pointers in the record, so nothing is left that could be released a
    // second time.
    EXPECT_EQ(data.albedoBuffer, nullptr);
    EXPECT_EQ(data.radiosityCore, nullptr);
}

TEST_F(GIRecordTest, ARecordWithoutClusterAlbedoDataNeverGetsWorkingMemory)
{
    RadiosityData data;
    Load(data, GIDataWriter::SystemDescription(), false);
    // Taken after Load, so the loaded kit objects are part of the count and a later rise could
    // come only from the getters.
    const int64_t blocks = Geo::MemGIAllocator::GetLiveBlockCount();
    // The second pass shows that a refused attempt leaves no half-made state for a later getter to
    // return.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(GetEmissiveBuffer(data), nullptr);
        EXPECT_EQ(GetAlbedoBuffer(data), nullptr);
        EXPECT_EQ(GetAlbedoTextureData(data), nullptr);
        EXPECT_EQ(GetEmissiveTextureData(data), nullptr);
        EXPECT_EQ(GetDynamicMaterialWorkspace(data), nullptr);
    }
    EXPECT_FALSE(EnsureRadiosityBuffers(data));
    EXPECT_EQ(Geo::MemGIAllocator::GetLiveBlockCount(), blocks);
    ReleaseRadiosityData(data);

    RadiosityData empty;
    int32_t width = 0;
    int32_t height = 0;
    // A record with no kit objects has no output size, and the call must say so by returning
    // false.
    EXPECT_FALSE(GetSystemOutputSize(empty, width, height));
}
} // namespace
