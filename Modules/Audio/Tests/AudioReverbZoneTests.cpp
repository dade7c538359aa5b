// Reverb zones over the stepped kit: the kit record a preset or the zone's own values give, nothing
// made or logged while audio is disabled, the reverb made again after a kit reset, the create failure's
// report, the zone following its transform and leaving the manager's zones when disabled, and a
// source heard in a zone: a wet tail after its clip ends, none when it bypasses the zones.
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"

#include <cstring>

namespace AudioTests
{
namespace
{
// Compares bytes, so two records match only when every field has the same bits. Values that merely
// compare equal, such as 0.0f and -0.0f, would count as different.
bool SameRecord(const AudioKit::ReverbProperties& a, const AudioKit::ReverbProperties& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Reads the record back from the kit rather than from the zone. It returns a value, so it cannot
// use ASSERT: a missing reverb is recorded as a failure and a default record comes back, which the
// caller then compares.
AudioKit::ReverbProperties KitProperties(const AudioReverbZone& zone)
{
    AudioKit::ReverbProperties properties;
    EXPECT_NE(zone.GetKitReverb(), nullptr);
    if (zone.GetKitReverb() != nullptr)
    {
        EXPECT_EQ(zone.GetKitReverb()->getProperties(&properties), AudioKit::kResultOk);
    }
    return properties;
}

// Gives 0 when begin lies at or past the end. A caller looking for silence must therefore check
// first that enough was captured, or the check would pass on nothing.
float PeakFrom(const std::vector<float>& samples, size_t begin)
{
    float peak = 0;
    for (size_t i = begin; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
} // namespace

class AudioReverbZoneTest : public AudioSourceTest
{
protected:
    // The position is set before activation, so the zone starts in its place. With activate false
    // the object is left inactive, which lets a test change the manager first.
    AudioReverbZone& MakeZone(const Vector3f& position = Vector3f(0, 0, 0), bool activate = true)
    {
        GameObject& gameObject = MakeObject("Zone", "AudioReverbZone");
        gameObject.QueryTransform()->SetPosition(position);
        if (activate)
            gameObject.Activate();
        return *gameObject.QueryComponent<AudioReverbZone>();
    }
    size_t ZoneCount() { return m_Manager->GetMembers(AudioMemberKind::ReverbZone).Count(); }
};

TEST_F(AudioReverbZoneTest, APresetGivesTheKitItsRecordAndOwnValuesReplaceTheOffPresetsFields)
{
    AudioReverbZone& zone = MakeZone();
    // The zone stays active throughout, so each new preset has to reach the reverb the kit already
    // has or a new one, without the zone being switched off and on.
    for (int32_t preset = 0; preset <= AudioReverbZone::kLastPreset; ++preset)
    {
        zone.SetReverbPreset(preset);
        EXPECT_TRUE(SameRecord(AudioKit::ReverbPreset(preset), KitProperties(zone))) << "preset " << preset;
    }
    // One past the last preset selects the zone's own values; SetOwnValues then supplies them.
    zone.SetReverbPreset(AudioReverbZone::kLastPreset + 1);
    zone.SetOwnValues(AudioKit::ReverbPreset(0));
    EXPECT_TRUE(SameRecord(AudioKit::ReverbPreset(0), KitProperties(zone))) << "own values equal to off are off";

    AudioKit::ReverbProperties own = AudioKit::ReverbPreset(9); // the cave's values, for distinct fields
    // The next two fields are given values of their own because the zone does not carry them: the
    // kit must show the off preset's values there, not these.
    own.decayLFRatio = 0.3f;
    own.modulationDepth = 0.7f;
    zone.SetOwnValues(own);
    const AudioKit::ReverbProperties read = KitProperties(zone);
    const AudioKit::ReverbProperties& off = AudioKit::ReverbPreset(0);
    // The record starts from the off preset: the environment is -1 and not the one that came with
    // preset 9.
    EXPECT_EQ(read.environment, -1);
    EXPECT_EQ(read.environmentDiffusion, off.environmentDiffusion);
    EXPECT_EQ(read.decayLFRatio, off.decayLFRatio) << "not one of the zone's values";
    EXPECT_EQ(read.modulationDepth, off.modulationDepth);
    EXPECT_EQ(read.flags, off.flags);
    // From here on the fields are those the zone does carry, and they reach the kit unchanged.
    EXPECT_EQ(read.room, own.room);
    EXPECT_EQ(read.roomHF, own.roomHF);
    EXPECT_EQ(read.decayTime, own.decayTime);
    EXPECT_EQ(read.decayHFRatio, own.decayHFRatio);
    EXPECT_EQ(read.reflections, own.reflections);
    EXPECT_EQ(read.reflectionsDelay, own.reflectionsDelay);
    EXPECT_EQ(read.reverb, own.reverb);
    EXPECT_EQ(read.reverbDelay, own.reverbDelay);
    EXPECT_EQ(read.diffusion, own.diffusion);
    EXPECT_EQ(read.density, own.density);
}

TEST_F(AudioReverbZoneTest, WhileAudioIsDisabledAZoneMakesAndLogsNothing)
{
    // Must come before the zone is made, since activating the zone is what would create the
    // reverb.
    m_Manager->SetDisableAudio(true);
    AudioReverbZone& zone = MakeZone();
    EXPECT_EQ(zone.GetKitReverb(), nullptr);
    EXPECT_EQ(ZoneCount(), 1u) << "listed all the same";
    // A direct call must respect the disabled state too, not just the set-up at activation.
    zone.SetupReverb();
    EXPECT_EQ(zone.GetKitReverb(), nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Console(), "");
}

TEST_F(AudioReverbZoneTest, AfterAKitResetTheZoneHasItsReverbAgainWithTheSameProperties)
{
    AudioReverbZone& zone = MakeZone(Vector3f(1, 2, 3));
    zone.SetMinDistance(4);
    zone.SetMaxDistance(9);
    zone.SetReverbPreset(6);
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    m_Manager->ResetAudioSystem();
    // Fetched again rather than kept from before the reset, because the zone has a new reverb in
    // the new kit.
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    EXPECT_TRUE(SameRecord(AudioKit::ReverbPreset(6), KitProperties(zone)));
    AudioKit::Vector at;
    float minDistance = 0, maxDistance = 0;
    ASSERT_EQ(zone.GetKitReverb()->get3DAttributes(&at, &minDistance, &maxDistance), AudioKit::kResultOk);
    // The three coordinates differ, so 2 here also shows that the position's axes were not mixed
    // up.
    EXPECT_EQ(at.y, 2.0f);
    EXPECT_EQ(minDistance, 4.0f);
    EXPECT_EQ(maxDistance, 9.0f);
    bool active = false;
    ASSERT_EQ(zone.GetKitReverb()->getActive(&active), AudioKit::kResultOk);
    EXPECT_TRUE(active) << "the world plays";
    EXPECT_TRUE(Messages().empty());
    m_Manager->ShutdownAudioSystem();
    EXPECT_EQ(zone.GetKitReverb(), nullptr) << "released with the kit system";
}

TEST_F(AudioReverbZoneTest, AReverbTheKitCannotMakeIsReportedWithTheKitsTextAndLeavesTheZoneSilent)
{
    // Left inactive so that no reverb is attempted while the kit still works; the activation below
    // then makes the first attempt against the closed system.
    AudioReverbZone& zone = MakeZone(Vector3f(0, 0, 0), false);
    m_Manager->ShutdownAudioSystem(); // the system object stays, closed
    zone.GetGameObject().Activate();
    EXPECT_EQ(zone.GetKitReverb(), nullptr);
    const std::vector<std::string> messages = Messages();
    // One failed attempt gives exactly one message, so nothing tried a second time during
    // activation.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (AudioKit::ErrorString)(AudioKit::kResultUninitialized));
    const std::optional<CapturedLogEntry> entry = Entry(messages[0]);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->line, 108);
}

TEST_F(AudioReverbZoneTest, AZoneFollowsItsTransformEachFrameAndLeavesTheZonesWhenDisabled)
{
    AudioReverbZone& zone = MakeZone(Vector3f(1, 0, 0));
    EXPECT_EQ(ZoneCount(), 1u);
    // The move comes after activation, so the position the reverb was set up with is out of date
    // until a frame has run.
    zone.GetGameObject().QueryTransform()->SetPosition(Vector3f(5, 6, 7));
    Frame();
    AudioKit::Vector at;
    // The distances are not wanted here, and null is passed for them.
    ASSERT_EQ(zone.GetKitReverb()->get3DAttributes(&at, nullptr, nullptr), AudioKit::kResultOk);
    EXPECT_EQ(at.x, 5.0f);
    EXPECT_EQ(at.z, 7.0f);
    zone.SetEnabled(false);
    EXPECT_EQ(zone.GetKitReverb(), nullptr);
    // Disabling undoes both halves, the kit reverb and the place in the manager's list, and
    // enabling brings both back.
    EXPECT_EQ(ZoneCount(), 0u);
    zone.SetEnabled(true);
    EXPECT_NE(zone.GetKitReverb(), nullptr);
    EXPECT_EQ(ZoneCount(), 1u);
}

TEST_F(AudioReverbZoneTest, ASourceInAZoneLeavesAWetTailAfterItsClipAndOneBypassingZonesNone)
{
    MasterCapture capture;
    CaptureMasterInto(capture);
    MakeListener();
    MakeZone().SetReverbPreset(4); // the bathroom: a long, loud tail
    // A single full-scale sample followed by 63 zeros: anything audible later must come from the
    // reverb and not from the clip.
    std::vector<int16_t> click(64, 0);
    click[0] = 32767;
    AudioClip& clip = MakePCMClip("click.resource", click);
    // The bypassing source first: the zone has never been fed, so its silence is exact.
    for (const bool bypass : {true, false})
    {
        AudioSource& source = MakeSource(&clip);
        source.SetReverbZoneMix(1.0f);
        source.SetBypassReverbZones(bypass);
        Frame(8); // earlier tails ring out
        // Taken right before Play, so the peaks below cover this source's sound and nothing from
        // the pass before.
        const size_t begin = capture.left.size();
        source.Play();
        Frame();
        Frame(4);
        // Two blocks after the start, one more than the click needs, so its direct sound cannot be
        // mistaken for a tail.
        const size_t afterClip = begin + 2 * m_Block; // the click ends within the first block
        // Guards the silence check: without at least a block beyond this point, PeakFrom would
        // have nothing to look at and return 0.
        ASSERT_GT(capture.left.size(), afterClip + m_Block);
        EXPECT_GT(PeakFrom(capture.left, begin), 0.5f) << "the click itself is heard";
        if (bypass)
        {
            // Compared with exactly zero, which only holds while the zone has had no input;
            // swapping the two passes would let an old tail in.
            EXPECT_EQ(PeakFrom(capture.left, afterClip), 0.0f) << "bypassing the zones: no tail";
        }
        else
        {
            EXPECT_GT(PeakFrom(capture.left, afterClip), 0.001f) << "a wet tail after the click";
        }
        source.Stop(true);
    }
}
} // namespace AudioTests
