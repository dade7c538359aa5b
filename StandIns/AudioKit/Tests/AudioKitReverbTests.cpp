// The kit's 3D reverbs heard in numbers: a one-sample impulse through a zone leaves a tail that
// decays by 60 dB in the decay time and scales with the levels; outside every zone the mix is the dry
// mix sample for sample; overlapping zones share the listener; a listener between the distances hears
// the zone in proportion; the channel's send, its group's volume and the reverb's active switch.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace AudioKitTests
{
using namespace AudioKit;

namespace
{
// Own values: no early reflections or shelving, the late tail at the room level, no HF damping.
ReverbProperties LateOnly(float decayTime, int32_t reverbLevel = 0)
{
    // The off preset is the base, so a field not set below keeps that preset's value.
    ReverbProperties p = ReverbPreset(0);
    p.room = 0;
    p.roomHF = 0;
    p.reflections = -10000;
    p.reverb = reverbLevel;
    p.decayTime = decayTime;
    p.decayHFRatio = 1.0f;
    p.diffusion = 100;
    p.density = 100;
    return p;
}

// Seconds for the tail's energy to fall by 60 dB: the backward-integrated energy's slope between -5
// and -35 dB, from `begin` on.
float DecaySeconds(const std::vector<float>& samples, size_t begin, float rate)
{
    // One entry longer than the samples, so the sum for the last sample can read a zero behind it.
    std::vector<double> remaining(samples.size() + 1, 0.0);
    // Sums the squares from the end back to `begin`, so remaining[i] is the energy still to come
    // at frame i. Testing before the decrement lets the unsigned index stop at `begin` even when
    // that is 0.
    for (size_t i = samples.size(); i-- > begin;)
        remaining[i] = remaining[i + 1] + static_cast<double>(samples[i]) * samples[i];
    // `begin` must not lie past the end of the samples. For a silent tail the total is 0 and the
    // levels below become NaN; no comparison with them holds, at35 stays 0 and the answer is 0.
    const double total = remaining[begin];
    size_t at5 = 0, at35 = 0;
    for (size_t i = begin; i < samples.size() && at35 == 0; ++i)
    {
        const double level = 10.0 * std::log10(remaining[i] / total);
        if (at5 == 0 && level <= -5.0)
            at5 = i;
        if (level <= -35.0)
            at35 = i;
    }
    // The 30 dB from -5 to -35 are half of 60, hence the factor 2: a fall that takes 12000 frames
    // at 48000 gives 2 * 12000 / 48000 = 0.5 s. An answer of 0 means the tail never fell by 35 dB
    // within the samples.
    return at35 == 0 ? 0.0f : 2.0f * static_cast<float>(at35 - at5) / rate;
}

// Largest magnitude from `begin` on, 0 if there is nothing there. The tests pass 1 to step over
// the dry impulse at frame 0. A NaN sample is passed over, because std::max keeps its first
// argument when the comparison fails, so this cannot stand in for a finiteness check.
float Peak(const std::vector<float>& samples, size_t begin)
{
    float peak = 0;
    for (size_t i = begin; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// The ASSERT needs a void function, and it leaves this helper only: the scene that called it goes
// on.
void SetListener(System* system, const Vector& position)
{
    const Vector velocity, forward{0, 0, 1}, up{0, 1, 0};
    ASSERT_EQ(kResultOk, system->set3DListenerAttributes(0, &position, &velocity, &forward, &up));
}

// EXPECT rather than ASSERT, because the function returns a value. Scenes that drop the pointer
// leave the zone to the system, which frees it when it closes.
Reverb* MakeZone(System* system, const ReverbProperties& properties, const Vector& at, float minDistance, float maxDistance)
{
    Reverb* reverb = nullptr;
    EXPECT_EQ(kResultOk, system->createReverb(&reverb));
    EXPECT_EQ(kResultOk, reverb->setProperties(&properties));
    EXPECT_EQ(kResultOk, reverb->set3DAttributes(&at, minDistance, maxDistance));
    return reverb;
}
} // namespace

// The tests render the same clip under different scenes and compare the results frame by frame.
// That works because each render has its own system, the same block size and the impulse at frame
// 0.
class AudioKitReverb : public KitFixture
{
protected:
    static constexpr uint32_t kBlock = 256;

    // A fresh system: `scene` places the listener and the zones, and may adjust the impulse's channel;
    // then a one-sample impulse plays and `blocks` are mixed. Answers the left channel.
    std::vector<float> Impulse(const std::function<void(System*)>& scene, uint32_t blocks,
                               const std::function<void(Channel*)>& channelSetup = {})
    {
        // A test renders several times, so the system of the previous render goes first. The last
        // one stays open after the call, and a test may go on using it through m_System.
        if (m_System != nullptr)
        {
            EXPECT_EQ(kResultOk, m_System->release());
        }
        m_System = nullptr;
        // Without a fresh capture, Left() would still hold the frames of the render before.
        m_Capture = Capture{};
        Start(kBlock);
        // The zones and the listener must stand before the first block is mixed, since the impulse
        // is over after one frame.
        scene(m_System);
        Channel* channel = Play(FloatClip({1.0f}));
        // An empty function, the default and what some rows pass, means no setup. It runs before
        // the channel is unpaused, so its settings already hold for the single sample.
        if (channelSetup)
            channelSetup(channel);
        EXPECT_EQ(kResultOk, channel->setPaused(false));
        EXPECT_EQ(kResultOk, m_System->mixBlocks(blocks));
        return Left();
    }
};

TEST_F(AudioKitReverb, AnImpulseInsideAZoneRingsForTheDecayTime)
{
    for (const float decay : {0.5f, 1.5f, 3.0f})
    {
        // Mixes 1.3 decay times, about 78 dB of fall, so cutting the tail there hardly bends the
        // slope down to -35 dB. For 0.5 s this is 121.875, cut to 121 blocks or 30976 frames.
        const uint32_t blocks = static_cast<uint32_t>(decay * 1.3f * 48000 / kBlock);
        const std::vector<float> left =
            Impulse([&](System* s) { MakeZone(s, LateOnly(decay), Vector{}, 10, 20); }, blocks);
        ASSERT_GT(Peak(left, 1), 0.001f) << decay;
        EXPECT_NEAR(decay, DecaySeconds(left, 1, 48000), decay * 0.1f) << "decay " << decay;
    }
}

TEST_F(AudioKitReverb, TheTailScalesWithTheRoomAndReverbLevelsAndTheOffPresetIsSilent)
{
    const uint32_t blocks = 80;
    const std::vector<float> full = Impulse([](System* s) { MakeZone(s, LateOnly(1.0f), Vector{}, 10, 20); }, blocks);
    struct Row
    {
        const char* name;
        ReverbProperties properties;
        float gain;
    };
    ReverbProperties quieterRoom = LateOnly(1.0f);
    quieterRoom.room = -600;
    // The gains come from the kit's own ReverbLevelGain. The rows therefore check that the mixer
    // applies that gain to the tail for either level, not which gain a level should have.
    const Row rows[] = {
        {"reverb -600", LateOnly(1.0f, -600), ReverbLevelGain(-600)},
        {"room -600", quieterRoom, ReverbLevelGain(-600)},
        {"reverb +400", LateOnly(1.0f, 400), ReverbLevelGain(400)},
        {"off", ReverbPreset(0), 0.0f},
    };
    const float peak = Peak(full, 1);
    ASSERT_GT(peak, 0.001f);
    for (const Row& row : rows)
    {
        const std::vector<float> left = Impulse([&](System* s) { MakeZone(s, row.properties, Vector{}, 10, 20); }, blocks);
        ASSERT_EQ(full.size(), left.size());
        EXPECT_EQ(full[0], left[0]) << row.name << ": the dry impulse is untouched";
        // Frame 0 holds the dry impulse, which the levels leave alone, so the scaling is checked
        // from frame 1. The tolerance follows the reference tail's peak; for the off row it is the
        // bound on what may remain.
        for (size_t i = 1; i < left.size(); ++i)
            ASSERT_NEAR(full[i] * row.gain, left[i], peak * 1e-5f) << row.name << ", frame " << i;
    }
}

TEST_F(AudioKitReverb, OutsideEveryZoneTheMixIsTheDryMixAndAZoneAtHalfWeightGivesHalfItsTail)
{
    const uint32_t blocks = 40;
    const std::vector<float> dry = Impulse([](System*) {}, blocks);
    const std::vector<float> outside = Impulse(
        [](System* s) {
            // 30 from the zone's centre, beyond its outer distance of 20, so the result must equal
            // the render without a zone exactly, with no tolerance.
            SetListener(s, Vector{0, 0, 30});
            MakeZone(s, ReverbPreset(1), Vector{}, 10, 20);
        },
        blocks);
    EXPECT_EQ(dry, outside);
    EXPECT_EQ(0.0f, Peak(dry, 1));

    const std::vector<float> inside = Impulse([](System* s) { MakeZone(s, ReverbPreset(1), Vector{}, 10, 20); }, blocks);
    const std::vector<float> between = Impulse(
        [](System* s) {
            // 15 from the centre, halfway between 10 and 20: the weight is (20 - 15) / (20 - 10) =
            // 0.5.
            SetListener(s, Vector{15, 0, 0});
            MakeZone(s, ReverbPreset(1), Vector{}, 10, 20);
        },
        blocks);
    const float peak = Peak(inside, 1);
    ASSERT_GT(peak, 0.001f);
    for (size_t i = 1; i < inside.size(); ++i)
        ASSERT_NEAR(inside[i] * 0.5f, between[i], peak * 1e-5f) << "frame " << i;
}

TEST_F(AudioKitReverb, OverlappingZonesShareTheListener)
{
    const uint32_t blocks = 60;
    // The listener is 0 from one centre and 5 from the other, inside the inner distance of 10 for
    // both. Alone each zone would count in full; together they get half each.
    const Vector a{0, 0, 0}, b{5, 0, 0};
    const ReverbProperties hall = ReverbPreset(8), bathroom = ReverbPreset(4);
    const std::vector<float> dry = Impulse([](System*) {}, blocks);
    const std::vector<float> first = Impulse([&](System* s) { MakeZone(s, hall, a, 10, 20); }, blocks);
    const std::vector<float> second = Impulse([&](System* s) { MakeZone(s, bathroom, b, 10, 20); }, blocks);
    const std::vector<float> both = Impulse(
        [&](System* s) {
            MakeZone(s, hall, a, 10, 20);
            MakeZone(s, bathroom, b, 10, 20);
        },
        blocks);
    const float peak = std::max(Peak(first, 1), Peak(second, 1));
    ASSERT_GT(peak, 0.001f);
    EXPECT_GT(Peak(both, 1), 0.0f);
    for (size_t i = 0; i < both.size(); ++i)
    {
        // Both single renders contain the dry signal, so it is taken out of each tail and added
        // back once. At frame 0 this leaves the dry impulse itself, which is why the loop can
        // start there.
        const float expected = dry[i] + 0.5f * (first[i] - dry[i]) + 0.5f * (second[i] - dry[i]);
        ASSERT_NEAR(expected, both[i], peak * 1e-5f) << "frame " << i;
    }
}

TEST_F(AudioKitReverb, TheSendFollowsTheChannelsRoomLevelItsGroupsVolumeAndTheZonesSwitch)
{
    const uint32_t blocks = 40;
    const auto zone = [](System* s) { MakeZone(s, ReverbPreset(1), Vector{}, 10, 20); };
    const std::vector<float> full = Impulse(zone, blocks);
    const float peak = Peak(full, 1);
    ASSERT_GT(peak, 0.001f);
    // dryGain applies to frame 0 and wetGain to the frames after it, both measured against the
    // plain zone's render.
    struct Row
    {
        const char* name;
        std::function<void(System*)> scene;
        std::function<void(Channel*)> channel;
        float dryGain, wetGain;
    };
    const auto withRoom = [](int32_t room) {
        // `room` is captured by value, because the returned function runs long after withRoom has
        // ended.
        return [room](Channel* c) {
            ReverbChannelProperties props;
            props.room = room;
            ASSERT_EQ(kResultOk, c->setReverbProperties(&props));
        };
    };
    ChannelGroup* group = nullptr;
    const Row rows[] = {
        {"room -10000", zone, withRoom(-10000), 1.0f, 0.0f},
        {"room -1200", zone, withRoom(-1200), 1.0f, ReverbLevelGain(-1200)},
        {"group at half volume", zone,
         [&](Channel* c) {
             // m_System is read when the row runs, so the group is made in the system that Impulse
             // has just started. The group's volume halves the dry signal and the tail alike,
             // where the channel's room level changes the tail alone.
             ASSERT_EQ(kResultOk, m_System->createChannelGroup("Half", &group));
             ASSERT_EQ(kResultOk, group->setVolume(0.5f));
             ASSERT_EQ(kResultOk, c->setChannelGroup(group));
         },
         0.5f, 0.5f},
        {"zone inactive",
         [](System* s) { ASSERT_EQ(kResultOk, MakeZone(s, ReverbPreset(1), Vector{}, 10, 20)->setActive(false)); }, {}, 1.0f,
         0.0f},
        {"zone released", [](System* s) { ASSERT_EQ(kResultOk, MakeZone(s, ReverbPreset(1), Vector{}, 10, 20)->release()); },
         {}, 1.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        const std::vector<float> left = Impulse(row.scene, blocks, row.channel);
        ASSERT_EQ(full.size(), left.size());
        EXPECT_FLOAT_EQ(full[0] * row.dryGain, left[0]) << row.name;
        for (size_t i = 1; i < left.size(); ++i)
            ASSERT_NEAR(full[i] * row.wetGain, left[i], peak * 1e-5f) << row.name << ", frame " << i;
    }
}

TEST_F(AudioKitReverb, ARecordOfNoFiniteNumbersOrExtremeLevelsStillRingsFinitely)
{
    ReverbProperties wild = LateOnly(1.0f);
    // A record with these values is still accepted, as MakeZone expects a success; the mixer has
    // to cope with them.
    wild.decayTime = std::numeric_limits<float>::quiet_NaN();
    wild.decayHFRatio = std::numeric_limits<float>::infinity();
    wild.reverbDelay = -std::numeric_limits<float>::infinity();
    wild.density = std::numeric_limits<float>::quiet_NaN();
    wild.room = std::numeric_limits<int32_t>::max();
    wild.reverb = std::numeric_limits<int32_t>::max();
    // With an infinite outer distance a plain (max - distance) / (max - min) would be infinity
    // over infinity, so the weight is put to the test as well.
    const std::vector<float> left = Impulse(
        [&](System* s) { MakeZone(s, wild, Vector{}, 0, std::numeric_limits<float>::infinity()); }, 20);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i])) << "frame " << i;
    EXPECT_GT(Peak(left, 1), 0.0f) << "an endless zone is heard";
    Reverb* reverb = nullptr;
    ASSERT_EQ(kResultOk, m_System->createReverb(&reverb));
    const Vector at;
    // Unlike the properties, a distance that is NaN is refused, whichever of the two it is.
    EXPECT_EQ(kResultInvalidParam, reverb->set3DAttributes(&at, std::numeric_limits<float>::quiet_NaN(), 1));
    EXPECT_EQ(kResultInvalidParam, reverb->set3DAttributes(&at, 0, std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(AudioKitReverb, AReverbAnswersWhatItWasGivenAndGoesWithTheSystemsClose)
{
    Start(kBlock);
    Reverb* reverb = MakeZone(m_System, ReverbPreset(5), Vector{1, 2, 3}, 4, 8);
    ReverbProperties read;
    ASSERT_EQ(kResultOk, reverb->getProperties(&read));
    // Compares the whole record byte for byte. Taking the address works because ReverbPreset
    // answers a reference and not a temporary.
    EXPECT_EQ(0, std::memcmp(&read, &ReverbPreset(5), sizeof(read)));
    EXPECT_EQ(4, read.environment);
    Vector at;
    float minDistance = 0, maxDistance = 0;
    ASSERT_EQ(kResultOk, reverb->get3DAttributes(&at, &minDistance, &maxDistance));
    EXPECT_EQ(2.0f, at.y);
    EXPECT_EQ(4.0f, minDistance);
    EXPECT_EQ(8.0f, maxDistance);
    EXPECT_EQ(kResultInvalidParam, reverb->set3DAttributes(&at, 8, 4));
    // A preset's index is one above its environment: 5 gives 4 and 26 gives 25. Index 27 is past
    // the end and answers like the off preset.
    EXPECT_EQ(-1, ReverbPreset(27).environment) << "outside the table: off";
    EXPECT_EQ(25, ReverbPreset(26).environment);
    // Ringing when the system closes: the close frees it (the sanitizer's leak check shows otherwise).
    Channel* channel = Play(FloatClip({1.0f}));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(4));
    ASSERT_EQ(kResultOk, m_System->close());
    Reverb* none = nullptr;
    // After the close no reverb can be made, and the pointer still being null shows that none was
    // handed out.
    EXPECT_EQ(kResultUninitialized, m_System->createReverb(&none));
    EXPECT_EQ(nullptr, none);
}
} // namespace AudioKitTests
