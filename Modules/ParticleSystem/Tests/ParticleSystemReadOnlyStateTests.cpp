/*
 * Sends the particle system's main settings through every transfer path and checks what arrives:
 * clamped ranges, the stored seed and the conversion of older layouts. The settings are wrapped in
 * a holder that writes the component's node at version 6, while a second struct writes the same
 * node in the older form. A test changes one or two fields, writes or converts the node into a
 * byte buffer, then reads it into a new holder and compares. The transfer changes the object it is
 * given, so a holder that has been written once is no longer the original input. The last test
 * leaves serialization out and calls the consistency check directly.
 */
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"

#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ParticleSystemReadOnlyStateTestsDetail
{
// The component's node around the inline main settings.
struct SettingsHolder
{
    ParticleSystemReadOnlyState settings;

    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version comes before the fields. OldSettings declares 1, 3 or 4 at the same place,
        // and that difference is what asks for a conversion.
        transfer.SetVersion(6);
        settings.Transfer(transfer);
    }
};

// The fields older versions stored differently, under the component's old version.
struct OldSettings
{
    // The defaults are the values of the version 1 case. The test overwrites version,
    // moveWithTransform and randomSeed, so startDelay stays 2.5 and scalingMode stays 0 in every
    // case.
    int16_t version = 1;
    float startDelay = 2.5f;
    // A bool in the old layout, an integer simulation space today: true has to arrive as 0 and
    // false as 1.
    bool moveWithTransform = true;
    int32_t scalingMode = 0;
    int32_t randomSeed = 0;

    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        // The bool takes one byte, so the stream is padded here before the integers that follow.
        transfer.Align();
        transfer.Transfer(scalingMode, "scalingMode");
        transfer.Transfer(randomSeed, "randomSeed");
    }
};

// Takes a non-const reference because writing runs the same Transfer that clamps the fields. The
// result is a new holder, so a value in it comes from the bytes or from the defaults, not from the
// argument.
SettingsHolder ReadBack(SettingsHolder& written)
{
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    SettingsHolder read;
    ReadValue(read, bytes);
    return read;
}
} // namespace ParticleSystemReadOnlyStateTestsDetail

using namespace ParticleSystemReadOnlyStateTestsDetail;

TEST(ParticleSystemReadOnlyState, FieldsAreClampedWhenTransferred)
{
    using Settings = ParticleSystemReadOnlyState;
    struct Case
    {
        std::string name;
        std::function<void(Settings&)> set;
        std::function<bool(const Settings&)> holds;
    };
    // The comparisons are exact because a clamped field takes the limit itself: a length of 0
    // becomes 0.05, a speed of 500 becomes 100, a stop action of 7 becomes 3.
    const std::vector<Case> cases = {
        {"length 0", [](Settings& s) { s.lengthInSec = 0.0f; }, [](const Settings& s) { return s.lengthInSec == 0.05f; }},
        {"length 1e9", [](Settings& s) { s.lengthInSec = 1e9f; },
         [](const Settings& s) { return s.lengthInSec == 100000.0f; }},
        {"speed -1", [](Settings& s) { s.simulationSpeed = -1.0f; },
         [](const Settings& s) { return s.simulationSpeed == 0.0f; }},
        {"speed 500", [](Settings& s) { s.simulationSpeed = 500.0f; },
         [](const Settings& s) { return s.simulationSpeed == 100.0f; }},
        {"stop action 7", [](Settings& s) { s.stopAction = 7; }, [](const Settings& s) { return s.stopAction == 3; }},
        {"stop action -2", [](Settings& s) { s.stopAction = -2; }, [](const Settings& s) { return s.stopAction == 0; }},
        {"loop range", [](Settings& s) { s.ringBufferLoopRange = Vector2f(-0.5f, 1.5f); },
         [](const Settings& s) { return s.ringBufferLoopRange.x == 0.0f && s.ringBufferLoopRange.y == 1.0f; }},
        {"negative start delay",
         [](Settings& s) {
             // With two constants the curve has a minimum scalar beside the main one. Both have to
             // end at 0, so clamping just the -3 would fail the case.
             s.startDelay.Reset(MinMaxCurveState::TwoConstants, -1.0f);
             s.startDelay.SetScalar(-3.0f);
         },
         [](const Settings& s) { return s.startDelay.GetScalar() == 0.0f && s.startDelay.GetMinScalar() == 0.0f; }},
        {"simulation space 5", [](Settings& s) { s.moveWithTransform = 5; },
         [](const Settings& s) { return s.moveWithTransform == 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SettingsHolder written;
        c.set(written.settings);
        ByteBuffer bytes(kMemTest);
        WriteValue(written, bytes);
        // The clamp follows the write, so the bytes can still hold the value out of range and the
        // readers below have to clamp it themselves.
        EXPECT_TRUE(c.holds(written.settings)) << "the writer clamps after writing";
        SettingsHolder streamed;
        ReadValue(streamed, bytes);
        EXPECT_TRUE(c.holds(streamed.settings)) << "streamed reader";
        // A second source is needed because the write has already clamped the first one, which
        // would leave the type-tree pass nothing to correct.
        SettingsHolder source;
        c.set(source.settings);
        TypeTree tree;
        GenerateValueTree(source, tree);
        EXPECT_TRUE(c.holds(source.settings)) << "type-tree pass";
        SettingsHolder safe;
        SafeReadValue(safe, tree, bytes);
        EXPECT_TRUE(c.holds(safe.settings)) << "converting reader";
    }
}

TEST(ParticleSystemReadOnlyState, SeedIsStoredOnlyWhenNotDrawnAtPlay)
{
    SettingsHolder automatic;
    automatic.settings.randomSeed = 1234;
    ByteBuffer bytes(kMemTest);
    WriteValue(automatic, bytes);
    int32_t storedSeed = -1;
    // Takes the last four bytes of the buffer, so this relies on the seed being the last thing the
    // settings transfer. The -1 above keeps an untouched variable from passing as a stored 0.
    std::memcpy(&storedSeed, bytes.data() + bytes.size() - 4, sizeof(storedSeed));
    EXPECT_EQ(storedSeed, 0) << "the auto-seed write of 0";
    SettingsHolder into;
    // The 77 differs from both the stored 0 and the 1234 set before, so it shows that the reader
    // kept its own seed.
    into.settings.randomSeed = 77;
    ReadValue(into, bytes);
    EXPECT_EQ(into.settings.randomSeed, 77u) << "a read seed is dropped";

    SettingsHolder fixed;
    fixed.settings.autoRandomSeed = false;
    fixed.settings.randomSeed = 1234;
    EXPECT_EQ(ReadBack(fixed).settings.randomSeed, 1234u);
    EXPECT_FALSE(ReadBack(fixed).settings.autoRandomSeed);
}

TEST(ParticleSystemReadOnlyState, OldVersionsConvertWhenReadThroughTheStoredLayout)
{
    // The version, moveWithTransform and randomSeed are input for the old layout. The members from
    // startDelay on are the values expected after the conversion.
    struct Case
    {
        std::string name;
        int16_t version;
        bool moveWithTransform;
        int32_t randomSeed;
        float startDelay;
        int32_t scalingMode;
        int32_t simulationSpace;
        bool autoRandomSeed;
        uint32_t seed;
    };
    // In version 3 the seed decides: 1234 turns the automatic seed off and is kept, 0 leaves it
    // on. In version 4 the stored 9 is dropped. Only version 1 turns a scaling mode of 0 into 2.
    const std::vector<Case> cases = {
        {"version 1", 1, true, 0, 2.5f, 2, 0, true, 0},
        {"version 3 with seed 1234", 3, false, 1234, 0.0f, 0, 1, false, 1234},
        {"version 3 with seed 0", 3, true, 0, 0.0f, 0, 0, true, 0},
        {"version 4 moving with the transform", 4, true, 9, 0.0f, 0, 0, true, 0},
        {"version 4 in world space", 4, false, 9, 0.0f, 0, 1, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OldSettings old;
        old.version = c.version;
        old.moveWithTransform = c.moveWithTransform;
        old.randomSeed = c.randomSeed;
        SettingsHolder holder;
        ConvertThroughStoredLayout(old, holder);
        const ParticleSystemReadOnlyState& s = holder.settings;
        // The other rows list a start delay of 0 although 2.5 is still stored for them, so the
        // column has a meaning for version 1 alone, where the plain float becomes a constant
        // curve.
        if (c.version == 1)
        {
            EXPECT_EQ(s.startDelay.GetState(), MinMaxCurveState::Constant);
            EXPECT_EQ(s.startDelay.GetScalar(), c.startDelay);
        }
        EXPECT_EQ(s.scalingMode, c.scalingMode);
        EXPECT_EQ(s.moveWithTransform, c.simulationSpace);
        EXPECT_EQ(s.autoRandomSeed, c.autoRandomSeed);
        EXPECT_EQ(s.randomSeed, c.seed);
    }
}

TEST(ParticleSystemReadOnlyState, PrewarmFollowsLoopingWhenChecked)
{
    ParticleSystemReadOnlyState settings;
    EXPECT_EQ(settings.lengthInSec, 5.0f);
    EXPECT_TRUE(settings.autoRandomSeed);
    EXPECT_EQ(settings.scalingMode, static_cast<int32_t>(ParticleSystemScalingMode::Local));
    settings.prewarm = true;
    settings.looping = false;
    settings.startDelay.Reset(MinMaxCurveState::Constant, 2.0f);
    settings.CheckConsistency();
    EXPECT_FALSE(settings.prewarm);
    EXPECT_EQ(settings.startDelay.GetScalar(), 2.0f);
    settings.looping = true;
    // Set again because the check above cleared it when looping was off. The start delay of 2
    // survived that check, so the 0 below comes from this one.
    settings.prewarm = true;
    settings.CheckConsistency();
    EXPECT_TRUE(settings.prewarm);
    EXPECT_EQ(settings.startDelay.GetScalar(), 0.0f) << "a prewarmed loop has no start delay";
}
