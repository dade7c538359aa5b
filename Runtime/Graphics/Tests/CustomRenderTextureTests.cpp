/*
 * Checks a custom render texture through its public calls: how update zones are split into batches
 * and wrapped, how the second buffer follows the settings, how dependencies are recorded, and what
 * survives storing. The fixture makes textures of a given size and lists of equal zones, and
 * reduces batches to their counts. A typical test changes settings, then runs the step that acts
 * on them (BuildUpdateZones, Update or RecordMaterialHashes), and only then reads results.
 */
#include "Runtime/Graphics/CustomRenderTexture.h"

#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

class CustomRenderTextureTest : public TextureTest
{
protected:
    // The default width and height differ, so a result with its axes swapped does not compare
    // equal.
    CustomRenderTexture& Make(int32_t width = 256, int32_t height = 128)
    {
        CustomRenderTexture& texture = MakeLoose<CustomRenderTexture>();
        RenderTextureDescriptor desc;
        desc.width = width;
        desc.height = height;
        texture.SetRenderTextureDesc(desc);
        return texture;
    }
    // Every zone gets the same pass; the default -1 stands for whatever update pass the texture
    // has.
    static dynamic_array<CustomRenderTextureUpdateZone> Zones(size_t count, int32_t pass = -1)
    {
        dynamic_array<CustomRenderTextureUpdateZone> zones(kMemTempAlloc);
        zones.resize_initialized(count, CustomRenderTextureUpdateZone());
        for (CustomRenderTextureUpdateZone& zone : zones)
            zone.m_PassIndex = pass;
        return zones;
    }
    // Reduces each batch to its zone count, in batch order, so a split can be compared with a
    // plain list such as {16, 4}.
    static std::vector<int32_t> BatchCounts(const CustomRenderTexture& texture)
    {
        std::vector<int32_t> counts;
        for (const UpdateZoneBatch& batch : texture.GetZoneBatches())
            counts.push_back(batch.zoneCount);
        return counts;
    }
};

TEST_F(CustomRenderTextureTest, BuildsZonesIntoBatchesOfSixteen)
{
    // No zones are set here, yet the build gives one zone over the whole texture. In pixel space
    // its centre is half of 256 x 128, that is (128, 64), and its size the full 256 x 128.
    CustomRenderTexture& whole = Make();
    whole.SetUpdateZoneSpace(CustomRenderTextureZoneSpace::Pixel);
    whole.BuildUpdateZones();
    ASSERT_EQ(whole.GetZoneCenters().size(), 1u);
    EXPECT_EQ(whole.GetZoneCenters()[0], Vector4f(128.0f, 64.0f, 0.5f, 0.0f));
    EXPECT_EQ(whole.GetZoneSizesAndRotations()[0], Vector4f(256.0f, 128.0f, 1.0f, 0.0f));

    struct Case
    {
        const char* what;
        dynamic_array<CustomRenderTextureUpdateZone> zones;
        std::vector<int32_t> batches;
    };
    dynamic_array<CustomRenderTextureUpdateZone> swapped = Zones(5);
    // The flag sits on index 2, so zones 0 and 1 close a batch of two and zones 2 to 4 form one of
    // three.
    swapped[2].m_SwapBuffersBefore = true;
    dynamic_array<CustomRenderTextureUpdateZone> mixedPasses = Zones(4);
    mixedPasses[1].m_PassIndex = 2; // the texture's update pass: shares with -1
    mixedPasses[3].m_PassIndex = 1; // another pass
    // Twenty zones fill one batch of sixteen and leave four. In the mixed case zones 0 to 2 carry
    // passes -1, 2 and -1, which all come to pass 2, and zone 3 with pass 1 has to start its own
    // batch.
    const Case cases[] = {
        {"twenty zones of one pass", Zones(20), {16, 4}},
        {"a swap zone starts a batch", swapped, {2, 3}},
        {"pass -1 shares with the update pass", mixedPasses, {3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CustomRenderTexture& texture = Make();
        // The mixed case depends on this value: with another update pass, -1 and 2 would no longer
        // be the same pass.
        texture.SetUpdateShaderPass(2);
        texture.SetUpdateZones(c.zones);
        texture.BuildUpdateZones();
        EXPECT_EQ(BatchCounts(texture), c.batches);
        EXPECT_EQ(texture.GetZonePrimitiveIDs().size(), c.zones.size());
    }
}

TEST_F(CustomRenderTextureTest, WrappedZonesGetCopiesOnTheOppositeSides)
{
    struct Case
    {
        Vector3f center, size;
        std::vector<Vector4f> centers;
    };
    // The first zone spans 0.85 to 1.05 in x, so it passes the right edge and gets a copy at 0.95
    // - 1 = -0.05. A zone centred on a corner passes an edge on both axes and gets three copies.
    // The order checked is the zone itself, the x copy, the y copy, then the diagonal one.
    const Case cases[] = {
        {{0.95f, 0.5f, 0.5f}, {0.2f, 0.2f, 1.0f}, {{0.95f, 0.5f, 0.5f, 0.0f}, {-0.05f, 0.5f, 0.5f, 0.0f}}},
        {{0.0f, 0.0f, 0.5f}, {0.2f, 0.2f, 1.0f},
         {{0.0f, 0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.5f, 0.0f}}},
        {{1.0f, 1.0f, 0.5f}, {0.2f, 0.2f, 1.0f},
         {{1.0f, 1.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.0f}}},
        {{0.0f, 1.0f, 0.5f}, {0.2f, 0.2f, 1.0f},
         {{0.0f, 1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.5f, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.center.x << ", " << c.center.y);
        CustomRenderTexture& texture = Make();
        dynamic_array<CustomRenderTextureUpdateZone> zones = Zones(1);
        zones[0].m_Center = c.center;
        zones[0].m_Size = c.size;
        texture.SetUpdateZones(zones);
        texture.SetWrapUpdateZones(true);
        texture.BuildUpdateZones();
        ASSERT_EQ(texture.GetZoneCenters().size(), c.centers.size());
        for (size_t i = 0; i < c.centers.size(); ++i)
        {
            // 0.95f - 1 is not exactly -0.05f in floating point, so the positions are compared
            // with a tolerance.
            EXPECT_NEAR(texture.GetZoneCenters()[i].x, c.centers[i].x, 1e-6f) << i;
            EXPECT_NEAR(texture.GetZoneCenters()[i].y, c.centers[i].y, 1e-6f) << i;
            // Copies keep the primitive ID of the zone they come from, here zone 0, rather than
            // getting numbers of their own.
            EXPECT_EQ(texture.GetZonePrimitiveIDs()[i], 0.0f);
        }
    }
}

TEST_F(CustomRenderTextureTest, KeepsTheSecondBufferInStepWithDoubleBuffering)
{
    CustomRenderTexture& texture = Make(64, 32);
    texture.SetName("Ripples");
    texture.Update(0.25f);
    EXPECT_EQ(texture.GetSecondBuffer(), nullptr) << "off: no second buffer";
    EXPECT_EQ(texture.GetRenderTarget(), &texture);
    EXPECT_FLOAT_EQ(texture.GetElapsedTime(), 0.25f);

    texture.SetDoubleBuffered(true);
    // Each change of the setting is followed by an Update before the buffer is looked at; a zero
    // time step is enough for that.
    texture.Update(0.0f);
    RenderTexture* second = texture.GetSecondBuffer();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Ripples_2");
    EXPECT_EQ(second->GetHideFlags(), CustomRenderTexture::kSecondBufferHideFlags);
    // With double buffering on, rendering goes to the second buffer instead of the texture itself.
    EXPECT_EQ(texture.GetRenderTarget(), second);
    texture.Update(0.0f);
    EXPECT_EQ(texture.GetSecondBuffer(), second) << "the same shape keeps it";

    RenderTextureDescriptor desc = texture.GetRenderTextureDesc();
    desc.colorFormat = kRTFormatRGBA8UNorm + 1;
    texture.Release();
    texture.SetRenderTextureDesc(desc);
    texture.Update(0.0f);
    // The buffer is fetched anew, since the pointer taken earlier may not outlive the format
    // change.
    ASSERT_NE(texture.GetSecondBuffer(), nullptr);
    EXPECT_EQ(texture.GetSecondBuffer()->GetRenderTextureDesc().colorFormat, desc.colorFormat)
        << "a format change replaces it";

    texture.SetDoubleBuffered(false);
    texture.Update(0.0f);
    EXPECT_EQ(texture.GetSecondBuffer(), nullptr);
}

TEST_F(CustomRenderTextureTest, RecordsDependenciesButNeverOnItself)
{
    CustomRenderTexture& a = Make(8, 8);
    CustomRenderTexture& b = Make(8, 8);
    CustomRenderTexture& c = Make(8, 8);
    // A texture that names itself as its source must not end up in its own dependency set.
    a.SetInitializationTexture(&a);
    a.RecordMaterialHashes();
    EXPECT_TRUE(a.GetDependencies().empty());
    EXPECT_TRUE(a.CollectDependencies().empty());

    a.SetInitializationTexture(&b);
    a.RecordMaterialHashes();
    b.SetInitializationTexture(&c);
    b.RecordMaterialHashes();
    c.SetInitializationTexture(&a); // a cycle back to the start
    c.RecordMaterialHashes();
    // Collecting follows the chain a to b to c and stops at the way back, so a itself is left out.
    EXPECT_EQ(a.CollectDependencies(), (std::set<int32_t>{b.GetInstanceID(), c.GetInstanceID()}));
    // Dependents are the direct ones only: c reaches b through a but is not listed.
    EXPECT_EQ(b.GetDependents(), (std::set<int32_t>{a.GetInstanceID()}));
    a.RequestUpdate(2);
    a.RequestInitialize();
    EXPECT_EQ(a.GetPendingUpdates(), 2);
    EXPECT_TRUE(a.IsInitializePending());
}

TEST_F(CustomRenderTextureTest, TheStoredFormKeepsZonesAndBufferingAndRefusesAnUnknownZoneSpace)
{
    CustomRenderTexture& source = Make(64, 64);
    // Twenty zones pass the limit of one batch and zone 7 asks for a swap, so the batch counts
    // compared below depend on both the list and its flags.
    dynamic_array<CustomRenderTextureUpdateZone> zones = Zones(20, 2);
    zones[3].m_Center = Vector3f(0.95f, 0.5f, 0.0f);
    zones[7].m_SwapBuffersBefore = true;
    source.SetUpdateZones(zones);
    source.SetWrapUpdateZones(true);
    source.SetDoubleBuffered(true);
    source.SetUpdateShaderPass(1);
    source.SetUpdateZoneSpace(CustomRenderTextureZoneSpace::Pixel);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    CustomRenderTexture& read = MakeLoose<CustomRenderTexture>();
    // The read must consume exactly as many bytes as were written.
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
    EXPECT_TRUE(read.IsDoubleBuffered());
    EXPECT_EQ(read.GetUpdateZoneSpace(), CustomRenderTextureZoneSpace::Pixel);
    source.BuildUpdateZones();
    read.BuildUpdateZones();
    EXPECT_EQ(BatchCounts(read), BatchCounts(source));
    ASSERT_EQ(read.GetZoneCenters().size(), source.GetZoneCenters().size());
    for (size_t i = 0; i < read.GetZoneCenters().size(); ++i)
        EXPECT_EQ(read.GetZoneCenters()[i], source.GetZoneCenters()[i]) << "zone " << i;

    // The cast gives a value the read does not accept. The setter and the writer let it through,
    // so the refusal is tested on the reading side.
    source.SetUpdateZoneSpace(static_cast<CustomRenderTextureZoneSpace>(7));
    dynamic_array<uint8_t> badBytes(kMemTempAlloc);
    WriteObject(source, badBytes);
    CustomRenderTexture& refused = MakeLoose<CustomRenderTexture>();
    // Capturing starts after the write, so the single entry expected below comes from the read
    // alone.
    LogCapture capture;
    ReadObject(refused, badBytes);
    EXPECT_EQ(refused.GetUpdateZoneSpace(), CustomRenderTextureZoneSpace::Normalized);
    const auto entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("stores update zone space 7"), core::string::npos);
    EXPECT_EQ(entries[0].instanceID, refused.GetInstanceID());
}
