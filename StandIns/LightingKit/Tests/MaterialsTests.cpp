// The kit's material functions on hand-made data: textures sampled into the buffers at half the
// output coordinates, and dynamic emission reaching only the texels of its instance.
#include "StandIns/LightingKit/Materials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace Enlighten;

// Stores only the address and the length in bytes, so whatever data points at has to outlive the
// block.
void SetBlock(DataBlock& block, void* data, size_t length)
{
    block.m_Data = data;
    block.m_Length = static_cast<int32_t>(length);
}

// A 4 x 2 system: one cluster, texels 0..3 of instance A, 4..7 of instance B.
struct Fixture
{
    static constexpr int32_t kTexels = 8;
    // Two GUIDs that differ, so that a lookup by instance can tell the two halves of the system
    // apart.
    const Geo::GeoGuid a{1, 1}, b{2, 2};
    ClusterRecord cluster{{0, 0, 0}, 1};
    std::vector<Geo::GeoGuid> instances;
    std::vector<InputTexel> texels = std::vector<InputTexel>(kTexels);
    ClusterAlbedoWorkspaceMaterialData data{};
    InputWorkspace input{};
    // Storage in max_align_t elements gives the kit's structures the strictest standard alignment,
    // which a byte vector would not promise by its type.
    std::vector<std::max_align_t> workspace, albedo, emissive, lookup;

    // The blocks are given addresses inside this object and its vectors, so a copied Fixture would
    // still point into the one it was copied from; each test makes its own. The blocks have to be
    // filled before the size functions run, because those read the sizes from data and input.
    Fixture()
    {
        for (int32_t i = 0; i < kTexels; ++i)
            instances.push_back(i < 4 ? a : b);
        SetBlock(data.m_Blocks[0], &cluster, sizeof(cluster));
        SetBlock(data.m_Blocks[1], instances.data(), instances.size() * sizeof(Geo::GeoGuid));
        SetBlock(input.m_Blocks[0], texels.data(), texels.size() * sizeof(InputTexel));
        // The division rounds down and the added element makes up for it: with 16-byte elements,
        // 33 bytes become 3 elements, or 48 bytes.
        workspace.resize(CalcDynamicMaterialWorkspaceSize(&data) / sizeof(std::max_align_t) + 1);
        albedo.resize(CalcAlbedoBufferSize(&input) / sizeof(std::max_align_t) + 1);
        emissive.resize(CalcEmissiveBufferSize(&input) / sizeof(std::max_align_t) + 1);
        lookup.resize(CalcMaterialGuidsLookupWorkspaceSize(&data) / sizeof(std::max_align_t) + 1);
        CreateDynamicMaterialWorkspace(&data, workspace.data());
        CreateAlbedoBuffer(&input, albedo.data());
        CreateEmissiveBuffer(&input, emissive.data());
    }
};
} // namespace

TEST(LightingKitMaterials, TexturesAreSampledAtHalfTheOutputCoordinates)
{
    Fixture f;
    // A 2 x 1 albedo texture: red on the left, green on the right.
    const uint8_t texture[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(f.workspace.data(), &f.data, {texture, 2, 1, 8}, 1, f.albedo.data()));
    std::vector<float> albedo(Fixture::kTexels * 3), emission(albedo.size());
    ASSERT_TRUE(
        ReadTexelMaterials(f.albedo.data(), f.emissive.data(), Fixture::kTexels, albedo.data(), emission.data()));
    // Columns 0..3 halve to texture columns 0, 0, 1, 1, and rows 0 and 1 both halve to row 0, so
    // the second output row repeats the first.
    const float expectedRed[Fixture::kTexels] = {1, 1, 0, 0, 1, 1, 0, 0};
    for (int32_t i = 0; i < Fixture::kTexels; ++i)
        EXPECT_EQ(albedo[static_cast<size_t>(i) * 3], expectedRed[i]) << i;
    // A row of two RGBA texels takes 8 bytes, so a pitch of 4 must be refused.
    EXPECT_FALSE(InitialiseAlbedoBufferFromTexture(f.workspace.data(), &f.data, {texture, 2, 1, 4}, 1, f.albedo.data()))
        << "a pitch shorter than a row";
    EXPECT_FALSE(ReadTexelMaterials(f.albedo.data(), f.emissive.data(), 7, albedo.data(), emission.data()))
        << "a count other than the buffers'";
}

TEST(LightingKitMaterials, DynamicEmissionReachesOnlyItsInstance)
{
    Fixture f;
    const float colour[3] = {4.0f, 0.5f, 0.0f};
    EXPECT_FALSE(InitialiseMaterialEmissiveAsDynamic(f.workspace.data(), &f.data, Geo::GeoGuid{9, 9}, kAllGuids,
                                                     kAllGuids, f.lookup.data()))
        << "an instance without texels";
    EXPECT_FALSE(InitialiseMaterialEmissiveAsDynamic(f.workspace.data(), &f.data, f.b, Geo::GeoGuid{}, kAllGuids,
                                                     f.lookup.data()))
        << "a sub-material selection ours does not know";
    // The instance exists and the selections are known here, so the missing initialisation is the
    // one reason left for the refusal.
    EXPECT_FALSE(
        SetMaterialEmissiveColour(f.workspace.data(), &f.data, f.b, kAllGuids, kAllGuids, f.lookup.data(), colour))
        << "not made dynamic";
    ASSERT_TRUE(
        InitialiseMaterialEmissiveAsDynamic(f.workspace.data(), &f.data, f.b, kAllGuids, kAllGuids, f.lookup.data()));
    ASSERT_TRUE(
        SetMaterialEmissiveColour(f.workspace.data(), &f.data, f.b, kAllGuids, kAllGuids, f.lookup.data(), colour));
    // SetMaterialEmissiveColour is not given the emissive buffer; this call carries the colour
    // from the workspace into it, and ReadTexelMaterials reads it from there.
    ASSERT_TRUE(UpdateEmissiveBuffer(f.workspace.data(), &f.data, f.emissive.data()));
    std::vector<float> albedo(Fixture::kTexels * 3), emission(albedo.size());
    ASSERT_TRUE(
        ReadTexelMaterials(f.albedo.data(), f.emissive.data(), Fixture::kTexels, albedo.data(), emission.data()));
    for (int32_t i = 0; i < Fixture::kTexels; ++i)
    {
        // 4.0 and 0.5 are exact in binary, so equality can be tested, and a value above 1 shows
        // that emission is not clamped to the unit range.
        EXPECT_EQ(emission[static_cast<size_t>(i) * 3], i < 4 ? 0.0f : 4.0f) << i;
        EXPECT_EQ(emission[static_cast<size_t>(i) * 3 + 1], i < 4 ? 0.0f : 0.5f) << i;
    }
}
