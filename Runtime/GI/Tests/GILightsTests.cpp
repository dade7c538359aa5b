// GI lights: scene light records turned into kit lights, and the falloff tables lights share.
#include "Runtime/GI/GILights.h"

#include "Runtime/GI/GIChangeHashes.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/LightData/LightUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// A record of the script side's layout: type, bounced colour (r, g, b, intensity), orientation,
// position, range, cone angles, first shape value, falloff.
LightDataGI MakeRecord(uint8_t type, const float (&colour)[4], uint8_t falloff = 0)
{
    LightDataGI record;
    // The record's key is hashed from its bytes after the instance ID, so bytes that no line below
    // sets must still have a fixed value.
    std::memset(record.bytes, 0, sizeof(record.bytes));
    record.SetInstanceID(42);
    // Fields are copied to byte offsets, which needs no alignment. They follow on from each other:
    // 20 + 16 = 36 for the rotation, 36 + 16 = 52 for the position, 52 + 12 = 64 for the four
    // values, which end at 80.
    std::memcpy(record.bytes + 20, colour, sizeof(colour));
    const float rotation[4] = {0.70710678f, 0.0f, 0.0f, 0.70710678f}; // 90 degrees about x: +z to -y
    std::memcpy(record.bytes + 36, rotation, sizeof(rotation));
    const float position[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(record.bytes + 52, position, sizeof(position));
    const float values[4] = {5.0f, 0.5f, 0.25f, 2.0f}; // range, cone, inner cone, shape
    std::memcpy(record.bytes + 64, values, sizeof(values));
    record.bytes[84] = type;
    record.bytes[87] = falloff;
    return record;
}
} // namespace

TEST(GILights, SceneRecordsBecomeKitLightsByTheirType)
{
    struct Case
    {
        uint8_t type;
        float intensity;
        bool converted;
        KitLightKind kind;
    };
    // Type 3 is converted but marked Unsent, which differs from being refused: type 4, and a known
    // type at zero intensity, return false.
    const Case cases[] = {
        {0, 2.0f, true, KitLightKind::Directional}, {1, 2.0f, true, KitLightKind::Point},
        {2, 2.0f, true, KitLightKind::Spot},        {3, 2.0f, true, KitLightKind::Unsent},
        {4, 2.0f, false, KitLightKind::Unsent},     {1, 0.0f, false, KitLightKind::Unsent},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.type) << " at " << c.intensity);
        const LightDataGI record = MakeRecord(c.type, {0.5f, 0.25f, 1.0f, c.intensity}, 1);
        GILightItem item;
        ASSERT_EQ(ConvertSceneLightRecord(record, item), c.converted);
        // For a refused record only the return value is checked, and the item's contents are not
        // relied on.
        if (!c.converted)
            continue;
        EXPECT_EQ(item.light.kind, c.kind);
        EXPECT_EQ(item.key, GetLightRecordHash(record));
        // The colour is multiplied by the intensity of 2: 0.5, 0.25 and 1 become 1, 0.5 and 2. The
        // fourth component becomes 1 and does not carry the intensity on.
        EXPECT_FLOAT_EQ(item.light.colour[0], 1.0f);
        EXPECT_FLOAT_EQ(item.light.colour[1], 0.5f);
        EXPECT_FLOAT_EQ(item.light.colour[2], 2.0f);
        EXPECT_FLOAT_EQ(item.light.colour[3], 1.0f);
        EXPECT_NEAR(item.light.direction[1], -1.0f, 1e-6f) << "the rotation's forward";
        EXPECT_FLOAT_EQ(item.light.position[2], 3.0f);
        EXPECT_FLOAT_EQ(item.light.range, 5.0f);
        EXPECT_FLOAT_EQ(item.light.spotAngle, 0.5f);
        EXPECT_FLOAT_EQ(item.light.innerSpotAngle, 0.25f);
        // The first shape value, 2.0 in the record, arrives as a whole number.
        EXPECT_EQ(item.light.extra, 2);
        EXPECT_EQ(item.light.falloffModel, 1);
    }
}

TEST(GILights, FalloffTablesFollowTheirModel)
{
    GIFalloffTables tables;
    const float range = 4.0f;
    QuarnInputLightFalloffTable* windowed = tables.GetFalloffTable(0, range);
    QuarnInputLightFalloffTable* inverse = tables.GetFalloffTable(1, range);
    QuarnInputLightFalloffTable* linear = tables.GetFalloffTable(2, range);
    QuarnInputLightFalloffTable* other = tables.GetFalloffTable(7, range);
    QuarnInputLightFalloffTable* byDefault = tables.GetFalloffTable(3, range);
    // The range differs too, 9 against 4, and still gives the same table: these models are stored
    // without regard to range, unlike model 0 just below.
    EXPECT_EQ(tables.GetFalloffTable(4, 9.0f), byDefault) << "models 3 and 4 share one table";
    EXPECT_EQ(tables.GetFalloffTable(0, range), windowed) << "shared by model and range";
    EXPECT_NE(tables.GetFalloffTable(0, 2.0f), windowed);
    for (size_t i = 0; i < kFalloffTableValues; ++i)
    {
        SCOPED_TRACE(i);
        // Samples 2 to 14 come from the model's formula. The ones before and after keep the base
        // values whatever the model.
        const bool computed = i >= 2 && i <= 14;
        const float c = kFalloffSampleDistances[i];
        // The sample distance is a fraction of the range, so this is the squared distance in world
        // units.
        const float a = (c * range) * (c * range);
        EXPECT_FLOAT_EQ(windowed->GetValues()[i],
                        computed ? ComputeWindowedFalloff(a, 1.0f / (range * range)) : kFalloffBaseValues[i]);
        // The floor of 0.0001 caps the value at 10000 and avoids a division by zero close to the
        // light.
        EXPECT_FLOAT_EQ(inverse->GetValues()[i], computed ? 1.0f / std::max(a, 0.0001f) : kFalloffBaseValues[i]);
        // Rises evenly over the 13 computed samples: with range 4, sample 2 gives 1 / 13 * 4,
        // about 0.31, and sample 14 gives 13 / 13 * 4 = 4.
        EXPECT_FLOAT_EQ(linear->GetValues()[i], computed ? (float(i) - 1.0f) / 13.0f * range : kFalloffBaseValues[i]);
        // Model 7 has no formula of its own and keeps the base values throughout.
        EXPECT_FLOAT_EQ(other->GetValues()[i], kFalloffBaseValues[i]);
        // Uses the squared fraction without the range, which is why one table can serve every
        // range.
        EXPECT_FLOAT_EQ(byDefault->GetValues()[i], computed ? LightUtil::FalloffCurve(c * c) : kFalloffBaseValues[i]);
    }
    EXPECT_EQ(kFalloffBaseValues[0], 0.0f);
    EXPECT_EQ(kFalloffBaseValues[15], 1.0f);
}

TEST(GILights, UnusedTablesAreReleasedOnceTheyOutnumberTheLightsTwice)
{
    GIFalloffTables tables;
    QuarnInputLightFalloffTable* kept = tables.GetFalloffTable(0, 1.0f);
    QuarnInputLightFalloffTable* held = tables.GetFalloffTable(0, 2.0f);
    // The table now has two references, the set's and this one, so pruning can drop it without
    // destroying it.
    held->AddReference(); // a queued command's reference
    tables.GetFalloffTable(1, 3.0f);
    GILightItem lights[2];
    for (GILightItem& light : lights)
    {
        // Both lights use model 0 at range 1, so only the table in kept is in use.
        light.light.falloffModel = 0;
        light.light.range = 1.0f;
    }
    tables.Prune(lights, 2);
    EXPECT_EQ(tables.GetTableCount(), 3u) << "three tables for two lights: not more than twice";
    // Two more tables make five, which is over twice the two lights (4), so the next Prune
    // releases all but the one in use.
    tables.GetFalloffTable(2, 4.0f);
    tables.GetFalloffTable(2, 5.0f);
    tables.Prune(lights, 2);
    EXPECT_EQ(tables.GetTableCount(), 1u);
    // The same pointer shows that the table survived and was not built anew.
    EXPECT_EQ(tables.GetFalloffTable(0, 1.0f), kept);
    EXPECT_EQ(held->GetReferenceCount(), 1) << "released by the set, still held";
    EXPECT_FLOAT_EQ(held->GetRange(), 2.0f);
    // Gives up the last reference, so the table must not be read after this.
    held->Release();
}
