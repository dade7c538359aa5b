// Audio sources and listeners over the stepped kit: the transport (queued, delayed and scheduled
// starts, pause and resume, one-shots, stop), position and pitch rules, play-on-awake, disable and
// enable, the routing into the manager's four listener groups, the active listener, and a scene whose
// mixed output holds the clip's samples on the exact sample a scheduled play names.
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace AudioTests
{
namespace
{
// Gives null for a null group, so a missing group shows up as a failed comparison in the caller.
AudioKit::ChannelGroup* ParentOf(AudioKit::ChannelGroup* group)
{
    AudioKit::ChannelGroup* parent = nullptr;
    if (group != nullptr)
        group->getParentGroup(&parent);
    return parent;
}

// A source's data under a stored tree of another version, with fields renamed as that version
// named them (the renamed fields carry the values of the current ones written in their place).
struct StoredSource
{
    ByteBuffer bytes{kMemTempAlloc};
    TypeTree tree{kMemTempAlloc};
};

using Renames = std::vector<std::pair<const char*, const char*>>;

// The bytes stay in the current layout; only the tree that describes them changes, in its root
// version and in the renamed fields. A safe read that goes by this tree then meets the data as if
// an older version had stored it.
StoredSource StoreAs(AudioSource& source, int16_t version, const Renames& renames = {})
{
    StoredSource stored;
    WriteObject(source, stored.bytes);
    GenerateObjectTree(source, stored.tree);
    stored.tree.GetData().m_Nodes[0].m_Version = version;
    // Renames run in the order given. To move a value onto a name already in use, the list must
    // first rename the field that holds that name, or two fields would share it.
    for (const auto& [name, storedName] : renames)
        EXPECT_TRUE(RenameStoredField(stored.tree, 1, name, storedName)) << name;
    return stored;
}

// The part of a curve key that differs between the expectations; ExpectKeys takes both slopes to
// be 0.
struct KeyCase
{
    float time;
    float value;
};

// The count is asserted first so that the loop cannot index past the curve's keys. A failed ASSERT
// leaves only this helper, so the calling test goes on.
void ExpectKeys(const AnimationCurve& curve, std::initializer_list<KeyCase> keys)
{
    ASSERT_EQ(curve.GetKeyCount(), static_cast<int>(keys.size()));
    int i = 0;
    for (const KeyCase& key : keys)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(curve.GetKeys()[i].time, key.time);
        EXPECT_FLOAT_EQ(curve.GetKeys()[i].value, key.value);
        EXPECT_EQ(curve.GetKeys()[i].inSlope, 0.0f);
        EXPECT_EQ(curve.GetKeys()[i].outSlope, 0.0f);
        ++i;
    }
}

// Joins the two 32-bit halves of the channel's start clock: hi 1 and lo 5 give 4294967301. The
// cast comes before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t StartDelay(SoundChannelInstance& channel)
{
    uint32_t hi = 0, lo = 0;
    channel.getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

} // namespace

// ---- transport ----

TEST_F(AudioSourceTest, PlayQueuesAPausedChannelThatTheNextUpdateStartsAndPauseAndResumeKeepThatChannel)
{
    AudioClip& clip = MakeClip(BankA());
    AudioSource& source = MakeSource(&clip);
    source.Play();
    // The raw pointer is kept to show later that resuming reuses this very channel and does not
    // make a new one.
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->m_Paused) << "the channel waits for the manager's update";
    EXPECT_TRUE(source.IsPlaying()) << "true in the frame of the play, before the channel started";
    EXPECT_TRUE(source.GetScheduledNode().IsInList());

    // Pausing before the first update sets two states against each other: the update must take the
    // source off the scheduled list, yet leave the kit's channel paused.
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    Frame();
    EXPECT_TRUE(KitPaused(*channel)) << "the user pause holds through the queued start";
    EXPECT_FALSE(source.GetScheduledNode().IsInList());

    source.Play();
    EXPECT_EQ(source.GetMainChannel().Get(), channel) << "a paused source resumes its channel";
    EXPECT_FALSE(KitPaused(*channel));
    Frame(2);
    uint32_t position = 0;
    ASSERT_EQ(channel->GetPositionPCM(&position), AudioKit::kResultOk);
    // Exactly two blocks: the frame that ran during the pause added nothing, and the clip plays at
    // the output rate, so one clock tick is one clip sample.
    EXPECT_EQ(position, 2 * m_Block);
    EXPECT_TRUE(source.IsPlaying());

    source.Pause();
    // The clock moves one block while the source is paused. The position read after the resume
    // must still be two blocks, since no frame has run in between.
    Frame(1);
    source.Play();
    ASSERT_EQ(source.GetMainChannel().Get(), channel);
    uint32_t resumed = 0;
    channel->GetPositionPCM(&resumed);
    EXPECT_EQ(resumed, position) << "resumed where it paused";
}

TEST_F(AudioSourceTest, PlayOnAPlayingSourceRestartsOnANewChannelWhileOneShotsGoOnAndStopEndsThemAll)
{
    AudioClip& clip = MakeClip(BankA());
    AudioClip& shot = MakeClip(BankB());
    AudioSource& source = MakeSource(&clip);
    source.Play();
    Frame();
    source.PlayOneShot(shot, 0.5f);
    ASSERT_EQ(source.GetOneShots().Count(), 1u);
    // Kept to identify the one-shot after the main channel has been restarted.
    SoundChannelInstance* oneShot = source.GetOneShots().Front()->GetData()->channel.Get();
    ASSERT_NE(oneShot, nullptr);
    EXPECT_FALSE(KitPaused(*oneShot)) << "a one-shot starts at once";
    EXPECT_FLOAT_EQ(oneShot->m_OneShotVolume, 0.5f);
    // A copy of the handle, not of the channel. It reads as null once the channel it names has
    // stopped, which is how the restart is observed.
    const SoundChannel first = source.GetMainChannel();
    Frame();

    source.Play();
    // Two plays of the main clip and one of the shot: the one-shot was neither restarted nor
    // counted against the source's own clip.
    EXPECT_EQ(clip.GetPlayCount(), 2);
    EXPECT_EQ(shot.GetPlayCount(), 1);
    EXPECT_TRUE(first.IsNull()) << "the old main channel stopped";
    EXPECT_FALSE(source.GetMainChannel().IsNull());
    EXPECT_NE(source.GetMainChannel().Get(), oneShot);
    ASSERT_EQ(source.GetOneShots().Count(), 1u);
    EXPECT_EQ(source.GetOneShots().Front()->GetData()->channel.Get(), oneShot) << "the one-shot goes on";

    // The new clip is the one the running one-shot plays, so this also shows that the one-shot
    // does not depend on which clip is set.
    source.SetClip(&shot);
    EXPECT_TRUE(source.GetMainChannel().IsNull()) << "a clip change stops the main channel";
    EXPECT_EQ(source.GetOneShots().Count(), 1u) << "and only that";

    // With true, the stop ends the one-shots as well. With no channel left, the source also drops
    // out of the active list.
    source.Stop(true);
    EXPECT_TRUE(source.GetOneShots().IsEmpty());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.GetSourceNode().IsInList()) << "an idle source leaves the active list";
}

TEST_F(AudioSourceTest, DelayedAndScheduledStartsTakeTheirDSPClockStartAtTheNextUpdate)
{
    AudioClip& clip = MakeClip(BankA());
    AudioSource& source = MakeSource(&clip);
    const uint64_t rate = kOutputRate;

    // Play(-2): two seconds after the clock read at the update.
    Frame(3);
    // A negative argument is a delay, a positive one a DSP time. The three blocks already run put
    // the clock past 0, so a start counted from 0 would fail the check below.
    source.Play(-2.0);
    Frame();
    const uint64_t clockAtUpdate = m_Manager->GetDSPClock();
    ASSERT_FALSE(source.GetMainChannel().IsNull());
    // The clock was read after the frame, which had moved it by one block, so that block is taken
    // off again. The delay itself is 2 * 44100 = 88200 ticks.
    EXPECT_EQ(StartDelay(*source.GetMainChannel().Get()), clockAtUpdate - m_Block + 2 * rate)
        << "the clock read before the update mixed its block";
    EXPECT_TRUE(source.IsPlaying()) << "a scheduled start counts as playing";

    // Play(5) after 1 s of listener pause: DSP time 5 without the paused time.
    source.Stop(true);
    m_Manager->SetListenerPause(true);
    // The division rounds down, so one block is added to pause for at least a full second: with
    // blocks of 1024, 43 + 1 blocks give 45056 ticks, above the 44100 required.
    Frame(static_cast<uint32_t>(rate / m_Block) + 1);
    m_Manager->SetListenerPause(false);
    const uint64_t paused = m_Manager->GetPausedTicks();
    ASSERT_GE(paused, rate);
    source.Play(5.0);
    Frame();
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    // DSP time leaves out paused ticks while the kit's clock counts them, so time 5 lies at 5 *
    // 44100 = 220500 plus the paused ticks.
    EXPECT_EQ(StartDelay(*channel), 5 * rate + paused);

    // A listener pause while the start waits moves it later by the paused time.
    const uint64_t before = StartDelay(*channel);
    // The start is still seconds ahead, so what is paused here is a channel that has yet to sound.
    // It must be shifted, or the pause would eat into its waiting time.
    m_Manager->SetListenerPause(true);
    EXPECT_TRUE(KitPaused(*channel));
    Frame(4);
    m_Manager->SetListenerPause(false);
    EXPECT_FALSE(KitPaused(*channel));
    // Four blocks passed during the pause, and the start moves by exactly that many ticks.
    EXPECT_EQ(StartDelay(*channel), before + 4 * m_Block);

    // An ignoring source keeps its start and does not pause.
    source.SetIgnoreListenerPause(true);
    // Read again because the previous pause moved the start; the value in before is out of date.
    const uint64_t kept = StartDelay(*channel);
    m_Manager->SetListenerPause(true);
    EXPECT_FALSE(KitPaused(*channel));
    Frame(2);
    m_Manager->SetListenerPause(false);
    EXPECT_EQ(StartDelay(*channel), kept);

    // SetScheduledStartTime moves the start to another DSP time.
    source.SetScheduledStartTime(7.0);
    // The paused ticks are asked for again, as the listener has been paused since the variable
    // above was filled.
    EXPECT_EQ(StartDelay(*channel), 7 * rate + m_Manager->GetPausedTicks());
}

TEST_F(AudioSourceTest, TimeSetBeforePlayIsWhereEveryLaterPlayStarts)
{
    AudioClip& clip = MakeClip(BankA());
    AudioSource& source = MakeSource(&clip);
    source.SetTime(0.05f);
    // 0.05 s * 44100 samples per second = 2205.
    EXPECT_EQ(source.GetStartSample(), 2205u);
    // Two rounds show that a play does not use up the stored start: after the stop, the second
    // play begins at 0.05 s again.
    for (int play = 0; play < 2; ++play)
    {
        source.Play();
        ASSERT_FALSE(source.GetMainChannel().IsNull());
        EXPECT_NEAR(source.GetTime(), 0.05f, 1e-6f) << "play " << play;
        source.Stop(true);
    }
    AudioSource& empty = MakeSource(nullptr);
    empty.SetTime(3.0f);
    EXPECT_EQ(empty.GetStartSample(), 0u) << "without a clip the stored time is 0";
    EXPECT_EQ(empty.GetTime(), 0.0f);
}

TEST_F(AudioSourceTest, PitchRules)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const char* const kNegative = "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!";
    // One clip setup and pitch per case. A null warning means that nothing at all may be logged.
    struct Case
    {
        const char* name;
        int32_t compression;
        int32_t loadType;
        float pitch;
        float stored;
        const char* warning;
    };
    const Case cases[] = {
        {"PCM clip, negative", 0, SampleClip::kCompressedInMemory, -1.0f, -1.0f, nullptr},
        {"compressed, not decoded at load", 2, SampleClip::kCompressedInMemory, -1.0f, 1.0f, kNegative},
        {"compressed, streamed", 2, SampleClip::kStreaming, -1.0f, 1.0f, kNegative},
        {"compressed, decoded at load", 2, SampleClip::kDecompressOnLoad, -1.0f, -1.0f, nullptr},
        {"infinite", 0, 0, inf, 1.0f, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {"NaN", 0, 0, nan, 1.0f, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {"above one is not clamped", 0, 0, 4.0f, 4.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = MakeClip(BankA());
        AudioSource& source = MakeSource(&clip);
        // Played first so that there is a main channel to compare with the stored pitch. The
        // clip's format and load type are changed afterwards, so they affect the SetPitch call and
        // not the start.
        source.Play();
        clip.SetCompressionFormat(c.compression);
        clip.SetLoadType(c.loadType);
        // Drops whatever the setup logged, so the counts below cover SetPitch alone.
        m_Log.Clear();
        source.SetPitch(c.pitch);
        // For a refused pitch the expected value is 1, the pitch the source had before the call.
        EXPECT_EQ(source.GetPitch(), c.stored);
        EXPECT_EQ(source.GetMainChannel()->m_Pitch, c.stored) << "the channel carries the stored pitch";
        if (c.warning != nullptr)
            EXPECT_EQ(CountEntries(c.warning), 1);
        else
            EXPECT_TRUE(Messages().empty());
        source.Stop(true);
    }
}

TEST_F(AudioSourceTest, PlayOnAwakeWaitsForTheFirstUpdateWithoutAListenerAndStartsAtEnableWithOne)
{
    AudioClip& clip = MakeClip(BankA());
    // The fixture makes no listener by itself, so this source wakes in a scene without one.
    AudioSource& deferred = MakeSource(&clip, true);
    EXPECT_TRUE(deferred.GetMainChannel().IsNull());
    // There is no channel yet, so the answer comes from the pending play. The source is in the
    // active list too, ready for the update that carries the play out.
    EXPECT_TRUE(deferred.IsPlaying()) << "the deferred play counts";
    EXPECT_TRUE(deferred.GetSourceNode().IsInList());
    Frame();
    ASSERT_FALSE(deferred.GetMainChannel().IsNull()) << "played at the first update";
    Frame();
    EXPECT_FALSE(KitPaused(*deferred.GetMainChannel().Get()));

    // From here on a listener exists, and the same activation gives a channel at once.
    MakeListener();
    AudioSource& immediate = MakeSource(&clip, true);
    EXPECT_FALSE(immediate.GetMainChannel().IsNull()) << "with a listener the play is at enable";
    // Played at enable still means queued: the channel waits in the scheduled list, as after a
    // plain Play.
    EXPECT_TRUE(immediate.GetScheduledNode().IsInList());
}

TEST_F(AudioSourceTest, DisableStopsEverythingReleasesTheGroupsAndMutesAdoptedChannelsUntilEnabledAgain)
{
    AudioClip& clip = MakeClip(BankA());
    AudioClip& other = MakeClip(BankB());
    AudioSource& source = MakeSource(&clip);
    source.Play();
    source.PlayOneShot(other, 1.0f);
    // This channel is made by the clip, outside the source, and then handed over. The source may
    // mute it but does not end it, unlike the channels it started itself.
    SoundChannel adopted = other.CreateChannel(false);
    source.AdoptChannel(adopted);
    // The handles are copied before the disable, because afterwards the source no longer leads to
    // the channels they name.
    const SoundChannel main = source.GetMainChannel();
    const SoundChannel shot = source.GetOneShots().Front()->GetData()->channel;
    ASSERT_NE(source.GetDryGroup(), nullptr);
    Frame();

    source.SetEnabled(false);
    EXPECT_TRUE(main.IsNull());
    EXPECT_TRUE(shot.IsNull());
    EXPECT_EQ(source.GetDryGroup(), nullptr);
    EXPECT_EQ(source.GetWetGroup(), nullptr);
    ASSERT_FALSE(adopted.IsNull()) << "a video's channel survives, muted";
    // Starts as false, so a getMute that wrote nothing would fail the first check. Before the
    // second check it holds true, which guards that one in the same way.
    bool mute = false;
    adopted->GetFMODChannel()->getMute(&mute);
    EXPECT_TRUE(mute);
    EXPECT_FALSE(source.GetSourceNode().IsInList());

    // Refused with one log entry. The source is still disabled, so the play must not bring its
    // groups or its place in the active list back.
    source.Play();
    EXPECT_EQ(CountEntries("Can not play a disabled audio source"), 1);

    source.SetEnabled(true);
    adopted->GetFMODChannel()->getMute(&mute);
    EXPECT_FALSE(mute);
    EXPECT_NE(source.GetDryGroup(), nullptr);
    // Enabling restores the chain as well as the groups: dry feeds wet.
    EXPECT_EQ(ParentOf(source.GetDryGroup()), source.GetWetGroup());
    EXPECT_TRUE(source.IsPlaying()) << "adopted channels count as playing";
}

TEST_F(AudioSourceTest, SettersClampAndStore)
{
    AudioSource& source = MakeSource(nullptr);
    // Getters return float for each setting, so priority is converted and one table can hold them
    // all. The lambdas capture nothing and so fit plain function pointers.
    struct Case
    {
        const char* name;
        void (*set)(AudioSource&);
        float (*get)(const AudioSource&);
        float expected;
    };
    const Case cases[] = {
        {"priority 300", [](AudioSource& s) { s.SetPriority(300); }, [](const AudioSource& s) { return float(s.GetPriority()); }, 256},
        {"priority -5", [](AudioSource& s) { s.SetPriority(-5); }, [](const AudioSource& s) { return float(s.GetPriority()); }, 0},
        {"volume 2", [](AudioSource& s) { s.SetVolume(2); }, [](const AudioSource& s) { return s.GetVolume(); }, 1},
        {"volume -1", [](AudioSource& s) { s.SetVolume(-1); }, [](const AudioSource& s) { return s.GetVolume(); }, 0},
        {"spread 720", [](AudioSource& s) { s.SetSpread(720); }, [](const AudioSource& s) { return s.GetSpread(); }, 360},
        {"spread -3", [](AudioSource& s) { s.SetSpread(-3); }, [](const AudioSource& s) { return s.GetSpread(); }, 0},
        {"pan 3", [](AudioSource& s) { s.SetPanStereo(3); }, [](const AudioSource& s) { return s.GetPanStereo(); }, 1},
        {"blend 2", [](AudioSource& s) { s.SetSpatialBlend(2); }, [](const AudioSource& s) { return s.GetSpatialBlend(); }, 1},
        {"reverb 2", [](AudioSource& s) { s.SetReverbZoneMix(2); }, [](const AudioSource& s) { return s.GetReverbZoneMix(); }, 1.1f},
        {"doppler 9", [](AudioSource& s) { s.SetDopplerLevel(9); }, [](const AudioSource& s) { return s.GetDopplerLevel(); }, 5},
        {"min distance -1", [](AudioSource& s) { s.SetMinDistance(-1); }, [](const AudioSource& s) { return s.GetMinDistance(); }, 0},
        {"min above max", [](AudioSource& s) { s.SetMinDistance(900); }, [](const AudioSource& s) { return s.GetMinDistance(); }, 500},
        {"max below min", [](AudioSource& s) { s.SetMinDistance(10); s.SetMaxDistance(2); }, [](const AudioSource& s) { return s.GetMaxDistance(); }, 10},
    };
    // The cases share one source and run in order, so earlier values carry over. Minimum 900 is
    // held at the default maximum 500; the next case must then lower the minimum to 10 before a
    // maximum of 2 can be raised to 10.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(source);
        EXPECT_FLOAT_EQ(c.get(source), c.expected);
    }
}

// ---- the stored form ----

TEST_F(AudioSourceTest, SourcesStoreEveryFieldOfVersionFourInOrderAndReadThemBackThroughEachReader)
{
    // Loose components: a component read from another's data takes its game object reference too.
    AudioClip& clip = MakeClip(BankA());
    // Made without a game object, so MakeObject has not recorded it; its id is added to m_Objects
    // by hand for TearDown to destroy.
    AudioSource& source = *Object::Produce<AudioSource>();
    m_Objects.push_back(source.GetInstanceID());
    source.SetClip(&clip);
    source.SetOutputAudioMixerGroup(4242);
    source.SetVolume(0.5f);
    source.SetPitch(1.5f);
    source.SetLoop(true);
    source.SetMute(true);
    source.SetSpatialize(true);
    source.SetSpatializePostEffects(true);
    source.SetPriority(7);
    source.SetDopplerLevel(2);
    source.SetMaxDistance(90);
    source.SetMinDistance(3);
    source.SetPanStereo(-0.25f);
    source.SetRolloffMode(static_cast<int32_t>(AudioRolloffMode::Linear));
    source.SetBypassEffects(true);
    source.SetBypassListenerEffects(true);
    source.SetBypassReverbZones(true);
    source.SetSpatialBlend(0.75f);
    source.SetSpread(90);
    source.SetReverbZoneMix(0.5f);

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_STREQ(tree.Root().Type(), "AudioSource");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    // Each entry is a name and a type, and vectors compare by position, so a moved, renamed or
    // retyped field fails just as a missing one does.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "OutputAudioMixerGroup:PPtr<AudioMixerGroup>",
        "m_audioClip:PPtr<AudioClip>", "m_PlayOnAwake:bool", "m_Volume:float", "m_Pitch:float", "Loop:bool",
        "Mute:bool", "Spatialize:bool", "SpatializePostEffects:bool", "Priority:int", "DopplerLevel:float",
        "MinDistance:float", "MaxDistance:float", "Pan2D:float", "rolloffMode:int", "BypassEffects:bool",
        "BypassListenerEffects:bool", "BypassReverbZones:bool", "rolloffCustomCurve:AnimationCurve",
        "panLevelCustomCurve:AnimationCurve", "spreadCustomCurve:AnimationCurve",
        "reverbZoneMixCustomCurve:AnimationCurve",
    };
    EXPECT_EQ(FieldsOf(tree.Root()), expected);
    // Checks the stored width of the plain fields: one byte for a bool, four for a float or an
    // int. The names alone would not show a change of size.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        SCOPED_TRACE(field.Name());
        const std::string type = field.Type();
        if (type == "bool")
        {
            EXPECT_EQ(field.GetNode().m_ByteSize, 1);
        }
        else if (type == "float" || type == "int")
        {
            EXPECT_EQ(field.GetNode().m_ByteSize, 4);
        }
    }

    // The same bytes go through both readers: the plain one relies on the current layout, the safe
    // one follows the stored tree.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "read");
        AudioSource& read = *Object::Produce<AudioSource>();
        m_Objects.push_back(read.GetInstanceID());
        // The written source kept its default, true. Starting from false shows that the value
        // checked below came out of the data.
        read.SetPlayOnAwake(false);
        // The returned size must match the whole buffer; a reader that skipped or added a field
        // would stop elsewhere.
        EXPECT_EQ(safe ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes), bytes.size());
        EXPECT_EQ(read.GetOutputAudioMixerGroup(), 4242);
        EXPECT_EQ(read.GetClip(), &clip);
        EXPECT_TRUE(read.GetPlayOnAwake());
        EXPECT_EQ(read.GetVolume(), 0.5f);
        EXPECT_EQ(read.GetPitch(), 1.5f);
        EXPECT_TRUE(read.GetLoop() && read.GetMute() && read.GetSpatialize() && read.GetSpatializePostEffects());
        EXPECT_EQ(read.GetPriority(), 7);
        EXPECT_EQ(read.GetDopplerLevel(), 2.0f);
        EXPECT_EQ(read.GetMinDistance(), 3.0f);
        EXPECT_EQ(read.GetMaxDistance(), 90.0f);
        EXPECT_EQ(read.GetPanStereo(), -0.25f);
        EXPECT_EQ(read.GetRolloffMode(), static_cast<int32_t>(AudioRolloffMode::Linear));
        EXPECT_TRUE(read.GetBypassEffects() && read.GetBypassListenerEffects() && read.GetBypassReverbZones());
        EXPECT_EQ(read.GetRolloffCustomCurve().GetKeyCount(), 0) << "a new source's rolloff curve has no keys";
        EXPECT_EQ(read.GetSpatialBlend(), 0.75f);
        EXPECT_EQ(read.GetSpread(), 90.0f);
        EXPECT_EQ(read.GetReverbZoneMix(), 0.5f);
    }
}

// ---- older stored versions, repairs and defaults ----

TEST_F(AudioSourceTest, EachStoredVersionLoadsIntoTheCurrentSettings)
{
    // Makes a source without a game object and records its id, so each block below can ask for one
    // without its own cleanup.
    const auto loose = [this]() -> AudioSource& {
        AudioSource& source = *Object::Produce<AudioSource>();
        m_Objects.push_back(source.GetInstanceID());
        return source;
    };

    // Version 1: volume 1, then the minimum volume, maximum volume and rolloff factor stored in
    // place of the doppler level and the two distances.
    {
        SCOPED_TRACE("version 1");
        AudioSource& written = loose();
        written.SetVolume(1);
        written.SetPitch(0.5f);
        written.SetLoop(true);
        // These three settings carry the old fields once renamed: minimum volume 0 in the doppler
        // level, rolloff factor 1 in the maximum distance and maximum volume 1 in the minimum
        // distance.
        written.SetDopplerLevel(0);
        written.SetMaxDistance(1);
        written.SetMinDistance(1);
        written.SetPriority(9);
        const StoredSource stored = StoreAs(written, 1,
                                            {{"DopplerLevel", "m_MinVolume"},
                                             {"MinDistance", "m_MaxVolume"},
                                             {"MaxDistance", "m_RolloffFactor"}});
        AudioSource& read = loose();
        SafeReadObject(read, stored.tree, stored.bytes);
        EXPECT_TRUE(read.GetLoadedFromOlderVersion());
        EXPECT_EQ(read.GetRolloffMode(), static_cast<int32_t>(AudioRolloffMode::Custom));
        EXPECT_EQ(read.GetPitch(), 0.5f);
        EXPECT_TRUE(read.GetLoop());
        // The stored priority was 9. Getting 128 shows that the version 1 path leaves this setting
        // at its default, though the tree has a field of that name.
        EXPECT_EQ(read.GetPriority(), 128) << "no other field is read";
        EXPECT_EQ(read.GetMaxDistance(), 500.0f) << "no other field is read";
        // The old volume settings become a sampled curve. Doubling from 0.1 gives 0.1 * 2^12 =
        // 409.6 as the thirteenth key, the last below 500; with the two ends that makes 15 keys.
        const dynamic_array<AnimationCurve::Key>& keys = read.GetRolloffCustomCurve().GetKeys();
        // 0, the thirteen doublings from 0.1 below 500, and 500.
        ASSERT_EQ(keys.size(), 15u);
        // The value is 1 / distance held at the maximum volume 1: at 0.8 it would be 1.25 and is
        // cut to 1, at 1.6 it is 0.625.
        const KeyCase first[] = {{0, 1}, {0.1f, 1}, {0.2f, 1}, {0.4f, 1}, {0.8f, 1}, {1.6f, 0.625f}};
        for (size_t i = 0; i < std::size(first); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(keys[i].time, first[i].time, 1e-6f);
            EXPECT_NEAR(keys[i].value, first[i].value, 1e-6f);
        }
        EXPECT_NEAR(keys[13].time, 409.6f, 1e-3f);
        EXPECT_FLOAT_EQ(keys[14].time, 500.0f);
        // The end of the curve follows the same rule: 1 / 500 = 0.002.
        EXPECT_NEAR(keys[14].value, 0.002f, 1e-6f);
        EXPECT_EQ(keys[0].inSlope, 0.0f);
        EXPECT_EQ(keys[14].outSlope, 0.0f);
        // The slopes at 1.6 over a tenth of the distance each way: 1 / 1.44 and 1 / 1.76.
        EXPECT_NEAR(keys[5].inSlope, (0.625f - 1.0f / 1.44f) / 0.16f, 1e-4f);
        // Worked out: (0.5682 - 0.625) / 0.16 is about -0.355. The slope on the other side is
        // about -0.434, so the two sides are measured separately.
        EXPECT_NEAR(keys[5].outSlope, (1.0f / 1.76f - 0.625f) / 0.16f, 1e-4f);
        // At 0.4 the neighbours are 0.36 and 0.44. Both would give more than 1, so both are cut to
        // 1 and the slope between them is flat.
        EXPECT_EQ(keys[3].inSlope, 0.0f) << "both neighbours are held at the maximum volume";
        for (const AnimationCurve::Key& key : keys)
        {
            EXPECT_EQ(key.weightedMode, 0);
            EXPECT_FLOAT_EQ(key.inWeight, 1.0f / 3.0f);
        }
    }

    // Versions 2 and 3 store the current layout; only version 2 kept key times as distances.
    AudioSource& written = loose();
    // The divisor for the version 2 conversion; 100 keeps the expected values easy to read.
    written.SetMaxDistance(100);
    AnimationCurve::Key key(50, 0.5f);
    // Slopes are value per unit of time, so dividing times by 100 multiplies slopes by 100: 0.01
    // becomes 1 and 0.02 becomes 2.
    key.outSlope = 0.01f;
    key.inSlope = 0.02f;
    written.GetRolloffCustomCurve().AddKey(key);
    // Index 0 exists because a new source has one key in each of these two curves; its rolloff
    // curve has none, hence AddKey above.
    written.GetPanLevelCustomCurve().m_Curve[0].time = 20;
    written.GetReverbZoneMixCustomCurve().m_Curve[0].time = 30;
    // Both versions are made from the same source, so any difference between the two reads comes
    // from the version number in the tree.
    for (int16_t version : {2, 3})
    {
        SCOPED_TRACE(version);
        const StoredSource stored = StoreAs(written, version);
        AudioSource& read = loose();
        EXPECT_EQ(SafeReadObject(read, stored.tree, stored.bytes), stored.bytes.size());
        EXPECT_TRUE(read.GetLoadedFromOlderVersion());
        EXPECT_EQ(read.GetMaxDistance(), 100.0f);
        const AnimationCurve::Key& rolloff = read.GetRolloffCustomCurve().GetKeys()[0];
        if (version == 2)
        {
            // Distance 50 of a maximum of 100 becomes 0.5 on the scale from 0 to 1; the blend
            // curve's 20 becomes 0.2 in the same way.
            EXPECT_FLOAT_EQ(rolloff.time, 0.5f);
            EXPECT_FLOAT_EQ(rolloff.outSlope, 1.0f);
            EXPECT_FLOAT_EQ(rolloff.inSlope, 2.0f);
            EXPECT_FLOAT_EQ(read.GetPanLevelCustomCurve().GetKeys()[0].time, 0.2f);
        }
        else
        {
            // Version 3 times are taken to be on the new scale already, so 50 stays 50 even though
            // it lies above 1.
            EXPECT_EQ(rolloff.time, 50.0f);
            EXPECT_EQ(rolloff.outSlope, 0.01f);
            EXPECT_EQ(read.GetPanLevelCustomCurve().GetKeys()[0].time, 20.0f);
        }
        EXPECT_EQ(rolloff.value, 0.5f);
        EXPECT_EQ(read.GetReverbZoneMixCustomCurve().GetKeys()[0].time, 30.0f) << "the zone send is left as read";
    }
    {
        SCOPED_TRACE("version 4");
        // The counterpart to the loop: the same data marked with the current version is neither
        // converted nor flagged as old.
        const StoredSource stored = StoreAs(written, 4);
        AudioSource& read = loose();
        SafeReadObject(read, stored.tree, stored.bytes);
        EXPECT_FALSE(read.GetLoadedFromOlderVersion());
        EXPECT_EQ(read.GetRolloffCustomCurve().GetKeys()[0].time, 50.0f);
    }
}

TEST_F(AudioSourceTest, AVersionFourFileFromTheWriterLoadsEveryFieldAsWritten)
{
    AudioClip& clip = MakeClip(BankA());
    AudioSource& source = *Object::Produce<AudioSource>();
    m_Objects.push_back(source.GetInstanceID());
    // Gives the rolloff curve its two default keys, (0, 1) and (1, 0), so the key added below at
    // 0.5 makes a curve of three.
    source.Reset();
    source.SetClip(&clip);
    // Only the source and the clip go into the file, so the mixer group reference is left empty.
    source.SetOutputAudioMixerGroup(0);
    source.SetPlayOnAwake(false);
    source.SetVolume(0.25f);
    source.SetPitch(-1.5f);
    source.SetMute(true);
    source.SetSpatializePostEffects(true);
    source.SetPriority(200);
    source.SetDopplerLevel(4);
    source.SetMaxDistance(60);
    source.SetMinDistance(6);
    source.SetPanStereo(0.5f);
    source.SetRolloffMode(static_cast<int32_t>(AudioRolloffMode::Custom));
    source.SetBypassReverbZones(true);
    // Slopes, weighted mode and a weight are set away from the defaults, so that the file has to
    // carry more of the key than its time and value.
    AnimationCurve::Key key(0.5f, 0.75f);
    key.inSlope = -2;
    key.outSlope = 3;
    key.weightedMode = 3;
    key.inWeight = 0.25f;
    source.GetRolloffCustomCurve().AddKey(key);
    source.SetSpatialBlend(0.4f);
    source.SetSpread(36);
    source.SetReverbZoneMix(1.05f);

    // The file is written in two forms, with and without type trees, and both must load to the
    // same settings.
    for (bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without");
        const std::string path = (*m_Folder / (typeTrees ? "typed-source" : "plain-source")).c_str();
        if (typeTrees)
        {
            TypedFileBuilder file;
            // Maps each object's instance id to its place in the file. The ids 1 and 2 must match
            // the ones passed to Add, and the lookups below use them again.
            const ReferenceTable references = {{source.GetInstanceID(), {0, 1}}, {clip.GetInstanceID(), {0, 2}}};
            file.Add(source, 1, references);
            file.Add(clip, 2, references);
            std::string error;
            ASSERT_TRUE(file.WriteTo(path, &error)) << error;
        }
        else
        {
            ObjectFileBuilder file;
            file.Add(source);
            file.Add(clip);
            ASSERT_TRUE(file.WriteTo(path));
        }
        const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 1);
        const int32_t clipID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 2);
        // The clip's id goes in before the source's. TearDown destroys from the back, so the
        // source goes before the clip it refers to.
        m_Objects.push_back(clipID);
        m_Objects.push_back(id);
        // The ids alone do not give an object; turning the PPtr into a pointer does, and the
        // assert stops here if the file yields none.
        AudioSource* read = PPtr<AudioSource>(id);
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(read->GetLoadedFromOlderVersion());
        ASSERT_NE(read->GetClip(), nullptr);
        // Compared with the id looked up in the file: the reference must lead to the clip stored
        // beside the source, not to the clip in memory it was written from.
        EXPECT_EQ(read->GetClip()->GetInstanceID(), clipID);
        EXPECT_EQ(read->GetOutputAudioMixerGroup(), 0);
        EXPECT_FALSE(read->GetPlayOnAwake());
        EXPECT_EQ(read->GetVolume(), 0.25f);
        EXPECT_EQ(read->GetPitch(), -1.5f);
        EXPECT_FALSE(read->GetLoop());
        EXPECT_TRUE(read->GetMute());
        EXPECT_FALSE(read->GetSpatialize());
        EXPECT_TRUE(read->GetSpatializePostEffects());
        EXPECT_EQ(read->GetPriority(), 200);
        EXPECT_EQ(read->GetDopplerLevel(), 4.0f);
        EXPECT_EQ(read->GetMinDistance(), 6.0f);
        EXPECT_EQ(read->GetMaxDistance(), 60.0f);
        EXPECT_EQ(read->GetPanStereo(), 0.5f);
        EXPECT_EQ(read->GetRolloffMode(), static_cast<int32_t>(AudioRolloffMode::Custom));
        EXPECT_FALSE(read->GetBypassEffects() || read->GetBypassListenerEffects());
        EXPECT_TRUE(read->GetBypassReverbZones());
        // The curves are compared whole with the written source, which covers the added key as
        // well as the untouched default curves.
        EXPECT_TRUE(read->GetRolloffCustomCurve() == source.GetRolloffCustomCurve());
        EXPECT_TRUE(read->GetPanLevelCustomCurve() == source.GetPanLevelCustomCurve());
        EXPECT_TRUE(read->GetSpreadCustomCurve() == source.GetSpreadCustomCurve());
        EXPECT_TRUE(read->GetReverbZoneMixCustomCurve() == source.GetReverbZoneMixCustomCurve());
        EXPECT_TRUE(read->GetEffectChainDirty());
    }
}

TEST_F(AudioSourceTest, CheckConsistencyBringsStoredSettingsIntoRangeWithoutALogEntry)
{
    // Values the setters refuse reach a source through its stored data: a field written under the
    // name of another carries a value the setters let through. A stored value that is no finite
    // number becomes the setting's Reset value, where a clamp would keep NaN.
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The constants are static so that the lambdas below can use them without a capture, which
    // would stop them from becoming function pointers.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // One row writes a source, renames fields in its stored tree, and after the read and
    // CheckConsistency asks whether the value was repaired.
    struct Case
    {
        const char* name;
        void (*write)(AudioSource&);
        Renames renames;
        bool (*repaired)(AudioSource&);
    };
    // In the first row the maximum distance 2 is stored, m_Volume is renamed out of the way and
    // MaxDistance takes its name. The reader finds volume 2, and the check brings it down to 1.
    // The priority rows use the rolloff mode, another int, in the same way.
    const Case cases[] = {
        {"volume 2", [](AudioSource& s) { s.SetMaxDistance(2); }, {{"m_Volume", "was"}, {"MaxDistance", "m_Volume"}},
         [](AudioSource& s) { return s.GetVolume() == 1; }},
        {"priority 300", [](AudioSource& s) { s.SetRolloffMode(300); }, {{"Priority", "was"}, {"rolloffMode", "Priority"}},
         [](AudioSource& s) { return s.GetPriority() == 256; }},
        {"priority -5", [](AudioSource& s) { s.SetRolloffMode(-5); }, {{"Priority", "was"}, {"rolloffMode", "Priority"}},
         [](AudioSource& s) { return s.GetPriority() == 0; }},
        {"pitch 7", [](AudioSource& s) { s.SetPitch(7); }, {}, [](AudioSource& s) { return s.GetPitch() == 3; }},
        {"pitch -7", [](AudioSource& s) { s.SetPitch(-7); }, {}, [](AudioSource& s) { return s.GetPitch() == -3; }},
        {"doppler level 7", [](AudioSource& s) { s.SetMaxDistance(7); },
         {{"DopplerLevel", "was"}, {"MaxDistance", "DopplerLevel"}},
         [](AudioSource& s) { return s.GetDopplerLevel() == 5; }},
        {"negative MinDistance", [](AudioSource& s) { s.SetPanStereo(-1); }, {{"MinDistance", "was"}, {"Pan2D", "MinDistance"}},
         [](AudioSource& s) { return s.GetMinDistance() == 0 && s.GetMaxDistance() == 500; }},
        {"MaxDistance equal to MinDistance",
         [](AudioSource& s) {
             // An equal pair is pushed apart by 0.000001. Near 2 a float can show that step, so
             // this row also asks for a maximum above 2. Near 600 it cannot, and 600 + 0.000001f
             // is 600 again, so the next row does not ask.
             s.SetMinDistance(2);
             s.SetMaxDistance(2);
         },
         {},
         [](AudioSource& s) { return s.GetMinDistance() == 2 && s.GetMaxDistance() == 2 + 0.000001f && s.GetMaxDistance() > 2; }},
        {"MaxDistance below MinDistance", [](AudioSource& s) { s.SetMaxDistance(600); },
         {{"MinDistance", "was"}, {"MaxDistance", "MinDistance"}},
         [](AudioSource& s) { return s.GetMinDistance() == 600 && s.GetMaxDistance() == 600 + 0.000001f; }},
        {"empty rolloff curve", [](AudioSource&) {}, {},
         [](AudioSource& s) {
             // ExpectKeys reports mismatches itself but returns nothing; the count is returned
             // too, so the row fails as well when the length is wrong.
             ExpectKeys(s.GetRolloffCustomCurve(), {{0, 1}, {1, 0}});
             return s.GetRolloffCustomCurve().GetKeyCount() == 2;
         }},
        {"one rolloff key above 1", [](AudioSource& s) { s.GetRolloffCustomCurve().AddKey(AnimationCurve::Key(0.3f, 4)); },
         {},
         [](AudioSource& s) {
             // The key stays at time 0.3 and its value 4 is cut to 1. A finite value is clamped,
             // not replaced by the default curve.
             ExpectKeys(s.GetRolloffCustomCurve(), {{0.3f, 1}});
             return true;
         }},
        {"empty blend, spread and zone curves",
         [](AudioSource& s) {
             // A new source has one key in each of these curves, so removing it leaves them empty.
             // The check must put a key back: 0 for blend and spread, 1 for the zone send.
             s.GetPanLevelCustomCurve().RemoveKeys(0, 1);
             s.GetSpreadCustomCurve().RemoveKeys(0, 1);
             s.GetReverbZoneMixCustomCurve().RemoveKeys(0, 1);
         },
         {},
         [](AudioSource& s) {
             ExpectKeys(s.GetPanLevelCustomCurve(), {{0, 0}});
             ExpectKeys(s.GetSpreadCustomCurve(), {{0, 0}});
             ExpectKeys(s.GetReverbZoneMixCustomCurve(), {{0, 1}});
             return true;
         }},
        {"single keys out of range",
         [](AudioSource& s) {
             // With a single key, the key's value is the setting. The spread is kept as a fraction
             // of 360 degrees, so 3 is cut to 1 and reads as 360; blend -2 becomes 0 and the zone
             // send 2 becomes 1.1.
             s.GetPanLevelCustomCurve().m_Curve[0].value = -2;
             s.GetSpreadCustomCurve().m_Curve[0].value = 3;
             s.GetReverbZoneMixCustomCurve().m_Curve[0].value = 2;
         },
         {},
         [](AudioSource& s) { return s.GetSpatialBlend() == 0 && s.GetSpread() == 360 && s.GetReverbZoneMix() == 1.1f; }},
        {"two keys out of range are kept",
         [](AudioSource& s) {
             // A curve of two keys is a drawn shape and no longer one setting, so its values pass
             // unchanged even at 5 and -5.
             s.GetRolloffCustomCurve().AddKey(AnimationCurve::Key(0, 5));
             s.GetRolloffCustomCurve().AddKey(AnimationCurve::Key(1, -5));
             s.GetPanLevelCustomCurve().AddKey(AnimationCurve::Key(1, 9));
         },
         {},
         [](AudioSource& s) {
             ExpectKeys(s.GetRolloffCustomCurve(), {{0, 5}, {1, -5}});
             // The first key, (0, 1), was there before the row added its own: a source fresh from
             // Produce has blend 1, while Reset gives 0.
             ExpectKeys(s.GetPanLevelCustomCurve(), {{0, 1}, {1, 9}});
             return true;
         }},
        {"volume NaN", [](AudioSource& s) { s.SetVolume(kNaN); }, {},
         [](AudioSource& s) { return s.GetVolume() == 1; }},
        {"pitch NaN", [](AudioSource& s) { s.SetVolume(kNaN); }, {{"m_Pitch", "was"}, {"m_Volume", "m_Pitch"}},
         [](AudioSource& s) { return s.GetPitch() == 1; }},
        {"pitch infinite", [](AudioSource& s) { s.SetMaxDistance(kInfinity); },
         {{"m_Pitch", "was"}, {"MaxDistance", "m_Pitch"}}, [](AudioSource& s) { return s.GetPitch() == 1; }},
        {"doppler level NaN", [](AudioSource& s) { s.SetDopplerLevel(kNaN); }, {},
         [](AudioSource& s) { return s.GetDopplerLevel() == 1; }},
        {"MinDistance NaN", [](AudioSource& s) { s.SetMinDistance(kNaN); }, {},
         [](AudioSource& s) { return s.GetMinDistance() == 1 && s.GetMaxDistance() == 500; }},
        {"MaxDistance NaN", [](AudioSource& s) { s.SetMaxDistance(kNaN); }, {},
         [](AudioSource& s) { return s.GetMinDistance() == 1 && s.GetMaxDistance() == 500; }},
        {"both distances infinite",
         [](AudioSource& s) {
             // The maximum must go first. SetMinDistance holds its value at the current maximum,
             // so in the other order the minimum would be stored as 500.
             s.SetMaxDistance(kInfinity);
             s.SetMinDistance(kInfinity);
         },
         {},
         [](AudioSource& s) { return s.GetMinDistance() == 1 && s.GetMaxDistance() == 500; }},
        {"single keys NaN",
         [](AudioSource& s) {
             // Unlike the finite 4 above, NaN leaves nothing to clamp: the single key at 0.3 goes
             // and the two default keys take its place.
             s.GetRolloffCustomCurve().AddKey(AnimationCurve::Key(0.3f, kNaN));
             s.GetPanLevelCustomCurve().m_Curve[0].value = kNaN;
             s.GetSpreadCustomCurve().m_Curve[0].value = kNaN;
             // Minus infinity is treated as NaN is and gives the default 1; a clamp would have
             // made it a bound of the range.
             s.GetReverbZoneMixCustomCurve().m_Curve[0].value = -kInfinity;
         },
         {},
         [](AudioSource& s) {
             ExpectKeys(s.GetRolloffCustomCurve(), {{0, 1}, {1, 0}});
             return s.GetSpatialBlend() == 0 && s.GetSpread() == 0 && s.GetReverbZoneMix() == 1;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& written = *Object::Produce<AudioSource>();
        m_Objects.push_back(written.GetInstanceID());
        c.write(written);
        const StoredSource stored = StoreAs(written, 4, c.renames);
        AudioSource& read = *Object::Produce<AudioSource>();
        m_Objects.push_back(read.GetInstanceID());
        SafeReadObject(read, stored.tree, stored.bytes);
        // Cleared after the read, so that the silence demanded below is that of CheckConsistency
        // alone.
        m_Log.Clear();
        read.CheckConsistency();
        EXPECT_TRUE(c.repaired(read));
        EXPECT_TRUE(m_Log.GetEntries().empty()) << Console();
    }
}

TEST_F(AudioSourceTest, OldDataOfAClipNotMarkedThreeDimensionalPlaysFlatWithoutTheZoneSend)
{
    // The four rows change one condition at a time. Blend and zone send go to 0 when three things
    // meet: an old version, a clip, and that clip not marked as three-dimensional.
    struct Case
    {
        const char* name;
        int16_t version;
        bool clip;
        bool legacy3D;
        float blend;   // after CheckConsistency
        float reverb;
    };
    const Case cases[] = {
        {"version 3, a clip", 3, true, false, 0, 0},
        {"version 3, a three-dimensional clip", 3, true, true, 0.7f, 0.9f},
        {"version 3, no clip", 3, false, false, 0.7f, 0.9f},
        {"version 4, a clip", 4, true, false, 0.7f, 0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = MakeClip(BankA());
        clip.SetLegacy3D(c.legacy3D);
        AudioSource& written = *Object::Produce<AudioSource>();
        m_Objects.push_back(written.GetInstanceID());
        written.SetClip(c.clip ? &clip : nullptr);
        // Neither value is a default or a limit, so a row that expects 0.7 and 0.9 shows that the
        // stored settings came through untouched.
        written.SetSpatialBlend(0.7f);
        written.SetReverbZoneMix(0.9f);
        const StoredSource stored = StoreAs(written, c.version);
        AudioSource& read = *Object::Produce<AudioSource>();
        m_Objects.push_back(read.GetInstanceID());
        SafeReadObject(read, stored.tree, stored.bytes);
        read.CheckConsistency();
        EXPECT_FLOAT_EQ(read.GetSpatialBlend(), c.blend);
        EXPECT_FLOAT_EQ(read.GetReverbZoneMix(), c.reverb);
    }
}

TEST_F(AudioSourceTest, ResetGivesTheEditorDefaultsAndClearsTheParameterCache)
{
    AudioClip& clip = MakeClip(BankA());
    // Five units from the source, which stays at the origin, so the update below puts a distance
    // other than 0 into the parameter cache.
    MakeListener(Vector3f(0, 0, 5));
    AudioSource& source = MakeSource(&clip);
    source.SetOutputAudioMixerGroup(77);
    // Already false before Reset, so the true expected later is Reset's doing; the settings that
    // follow are likewise moved off their defaults.
    source.SetPlayOnAwake(false);
    source.SetVolume(0.5f);
    source.SetPitch(2);
    source.SetLoop(true);
    source.SetMute(true);
    source.SetSpatialize(true);
    source.SetSpatializePostEffects(true);
    source.SetPriority(3);
    source.SetDopplerLevel(3);
    source.SetMaxDistance(50);
    source.SetMinDistance(5);
    source.SetPanStereo(1);
    source.SetRolloffMode(static_cast<int32_t>(AudioRolloffMode::Linear));
    source.SetBypassEffects(true);
    source.SetBypassListenerEffects(true);
    source.SetBypassReverbZones(true);
    source.SetSpatialBlend(1);
    source.SetSpread(90);
    source.SetReverbZoneMix(0.2f);
    source.SetIgnoreListenerPause(true);
    source.SetIgnoreListenerVolume(true);
    source.Play();
    Frame();
    // Without this the check for 0 after Reset would prove nothing.
    ASSERT_NE(source.GetParameterCache().distance, 0.0f);

    source.Reset();
    EXPECT_EQ(source.GetClip(), &clip) << "the clip stays";
    EXPECT_EQ(source.GetOutputAudioMixerGroup(), 77) << "the output stays";
    EXPECT_TRUE(source.GetPlayOnAwake());
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetPitch(), 1.0f);
    EXPECT_FALSE(source.GetLoop() || source.GetMute() || source.GetSpatialize() || source.GetSpatializePostEffects());
    EXPECT_EQ(source.GetPriority(), 128);
    EXPECT_EQ(source.GetDopplerLevel(), 1.0f);
    EXPECT_EQ(source.GetMinDistance(), 1.0f);
    EXPECT_EQ(source.GetMaxDistance(), 500.0f);
    EXPECT_EQ(source.GetPanStereo(), 0.0f);
    EXPECT_EQ(source.GetRolloffMode(), static_cast<int32_t>(AudioRolloffMode::Logarithmic));
    EXPECT_FALSE(source.GetBypassEffects() || source.GetBypassListenerEffects() || source.GetBypassReverbZones());
    ExpectKeys(source.GetRolloffCustomCurve(), {{0, 1}, {1, 0}});
    ExpectKeys(source.GetPanLevelCustomCurve(), {{0, 0}});
    ExpectKeys(source.GetSpreadCustomCurve(), {{0, 0}});
    ExpectKeys(source.GetReverbZoneMixCustomCurve(), {{0, 1}});
    EXPECT_FALSE(source.GetIgnoreListenerPause());
    EXPECT_TRUE(source.GetIgnoreListenerVolume()) << "the listener volume choice stays";
    EXPECT_EQ(source.GetParameterCache().distance, 0.0f);
    EXPECT_EQ(source.GetParameterCache().relativePosition, Vector3f(0, 0, 0));
    // The cache holds 0 here although the priority setting is 128: Reset empties the cache and
    // does not refill it from the new settings.
    EXPECT_EQ(source.GetParameterCache().priority, 0);
}

// ---- routing ----

TEST_F(AudioSourceTest, TheWetGroupFeedsTheListenerGroupTheTwoFlagsChoose)
{
    // The two flags are independent and pick one of four groups. The first decides between the FX
    // and NoFX names, the second between IgnoreVol and UseVol.
    struct Case
    {
        bool bypassListenerEffects;
        bool ignoreListenerVolume;
        const char* group;
    };
    const Case cases[] = {
        {false, true, "FX_IgnoreVol"},
        {false, false, "FX_UseVol"},
        {true, true, "NoFX_IgnoreVol"},
        {true, false, "NoFX_UseVol"},
    };
    AudioClip& clip = MakeClip(BankA());
    AudioSource& source = MakeSource(&clip);
    source.Play();
    ASSERT_EQ(GroupName(source.GetDryGroup()), "ASrcDryGroup");
    ASSERT_EQ(GroupName(source.GetWetGroup()), "ASrcWetGroup");
    AudioKit::ChannelGroup* group = nullptr;
    // Asked of the kit's channel itself, so it shows where the sound really enters the chain of
    // groups.
    source.GetMainChannel()->GetFMODChannel()->getChannelGroup(&group);
    EXPECT_EQ(group, source.GetDryGroup()) << "channels play into the dry group";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        // The source is already playing, so each change has to move the existing groups; no new
        // play happens in this loop.
        source.SetBypassListenerEffects(c.bypassListenerEffects);
        source.SetIgnoreListenerVolume(c.ignoreListenerVolume);
        EXPECT_EQ(GroupName(ParentOf(source.GetWetGroup())), c.group);
        EXPECT_EQ(ParentOf(source.GetDryGroup()), source.GetWetGroup());
        // The dry group now hangs directly under the listener group. Turning the bypass off must
        // put it back under the wet group, or the next case would start from a wrong chain.
        source.SetBypassEffects(true);
        EXPECT_EQ(GroupName(ParentOf(source.GetDryGroup())), c.group) << "bypassing the source's effects skips the wet group";
        source.SetBypassEffects(false);
        EXPECT_EQ(ParentOf(source.GetDryGroup()), source.GetWetGroup());
    }
    // Back to the pair whose group is FX_UseVol, so that the mixer group is the only new influence
    // on the name checked below.
    source.SetBypassListenerEffects(false);
    source.SetIgnoreListenerVolume(false);
    source.SetOutputAudioMixerGroup(12345);
    EXPECT_EQ(GroupName(ParentOf(source.GetWetGroup())), "FX_UseVol") << "a mixer group routes as none";
}

TEST_F(AudioSourceTest, EachUpdateWritesVolumePanMuteAndPriorityIntoEveryChannel)
{
    AudioClip& clip = MakeClip(BankA());
    AudioSource& source = MakeSource(&clip);
    source.SetSpatialBlend(0);
    source.Play();
    // The one-shot plays at scale 1, so both channels should end at the source's own volume of
    // 0.25 and can share one set of checks.
    source.PlayOneShot(clip, 1.0f);
    Frame();
    // Changed while both channels exist and before the next frame; the checks below look at the
    // kit's state once that update has run.
    source.SetVolume(0.25f);
    source.SetPanStereo(-0.5f);
    source.SetPriority(10);
    source.SetMute(true);
    // Throws away the calls recorded so far, so the count at the end covers one update.
    TakeCalls();
    Frame();
    std::vector<SoundChannelInstance*> channels = {source.GetMainChannel().Get(),
                                                   source.GetOneShots().Front()->GetData()->channel.Get()};
    for (SoundChannelInstance* channel : channels)
    {
        ASSERT_NE(channel, nullptr);
        // The start values differ from the expected ones, so a getter that wrote nothing could not
        // pass.
        float volume = 0, pan = 0;
        int32_t priority = 0;
        bool mute = false;
        channel->GetFMODChannel()->getVolume(&volume);
        channel->GetFMODChannel()->getPan(&pan);
        channel->GetFMODChannel()->getPriority(&priority);
        channel->GetFMODChannel()->getMute(&mute);
        EXPECT_FLOAT_EQ(volume, 0.25f) << "spatial blend 0: no distance attenuation";
        EXPECT_FLOAT_EQ(pan, -0.5f);
        EXPECT_EQ(priority, 10);
        EXPECT_TRUE(mute);
    }
    EXPECT_EQ(CallsStartingWith(TakeCalls(), "setPriority(10)").size(), 2u) << "once per channel per update";
}

// ---- listeners ----

TEST_F(AudioSourceTest, TheLastEnabledListenerIsActiveAndTheKitHearsEachUpdate)
{
    AudioListener& first = MakeListener(Vector3f(1, 0, 0));
    EXPECT_EQ(GetActiveListener(*m_Manager), &first);
    AudioListener& second = MakeListener(Vector3f(0, 2, 0));
    EXPECT_EQ(GetActiveListener(*m_Manager), &second);
    // The second listener is disabled, not destroyed. The first has to take over, and enabling the
    // second again must put it back in front.
    second.SetEnabled(false);
    EXPECT_EQ(GetActiveListener(*m_Manager), &first) << "disabling hands the role back";
    second.SetEnabled(true);
    EXPECT_EQ(GetActiveListener(*m_Manager), &second);
    // Every listener hands its values to the kit's one listener, the last one updated winning.
    first.SetEnabled(false);

    Transform& transform = *second.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(3, 4, 5));
    // A quarter turn about the y axis: it takes the forward direction (0, 0, 1) to (1, 0, 0) and
    // leaves up as it is, which the checks on forward and up rely on.
    transform.SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    Frame();
    AudioKit::Vector position, velocity, forward, up;
    ASSERT_EQ(Kit().get3DListenerAttributes(0, &position, &velocity, &forward, &up), AudioKit::kResultOk);
    EXPECT_FLOAT_EQ(position.x, 3);
    EXPECT_FLOAT_EQ(position.y, 4);
    EXPECT_FLOAT_EQ(position.z, 5);
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    EXPECT_NEAR(forward.z, 0, 1e-5f);
    EXPECT_NEAR(up.y, 1, 1e-5f);
    EXPECT_EQ(second.GetStoredPosition(), Vector3f(3, 4, 5));
    EXPECT_FLOAT_EQ(m_Manager->GetSpatializerListenerData().listenerMatrix[12], second.GetStoredMatrix().m_Data[12]);

    // The pause is set through the manager and read through the listener, then cleared the other
    // way round, which shows that both use one state.
    m_Manager->SetListenerPause(true);
    EXPECT_TRUE(AudioListener::GetPause());
    AudioListener::SetPause(false);
    EXPECT_FALSE(m_Manager->GetListenerPause());
}

// ---- a scene, mixed ----

TEST_F(AudioSourceTest, ASceneMixesTheClipFromTheBlockAfterThePlayThenSilenceAndAScheduledPlayStartsOnItsSample)
{
    // A quarter second of a ramp, at the output rate, in a bank of its own.
    constexpr uint32_t kClipFrames = kOutputRate / 4;
    std::vector<int16_t> ramp(kClipFrames);
    // The values run from 1 to 1 + 3999 * 8 = 31993, inside the 16-bit range. Starting at 1 and
    // not 0 lets the clip's first sample be told from silence.
    for (uint32_t i = 0; i < kClipFrames; ++i)
        ramp[i] = static_cast<int16_t>(1 + (i % 4000) * 8);
    AudioClip& clip = MakePCMClip("ramp.resource", ramp);

    MasterCapture capture;
    // Attached before the first frame, so that the capture grows with the clock from here on and
    // positions in it can be worked out from clock values.
    CaptureMasterInto(capture);

    MakeListener();
    AudioSource& source = MakeSource(&clip);
    source.SetSpatialBlend(0);
    float left = 0, right = 0;
    // Asks the kit for its own centre gain, so the expected samples do not assume a particular pan
    // law.
    AudioKit::PanGains(0.0f, &left, &right);
    // A 16-bit sample becomes a float by dividing by 32768 and then takes the left gain. No other
    // factor applies, as volume is at its default and spatial blend 0 rules out distance
    // attenuation.
    const auto expected = [&](size_t i) { return (static_cast<float>(ramp[i]) / 32768.0f) * left; };

    Frame();
    const size_t start = capture.left.size();
    // One frame with nothing playing adds exactly one block, which confirms that the capture sees
    // each block once.
    ASSERT_EQ(start, m_Block);
    source.Play();
    EXPECT_EQ(capture.left.size(), start) << "nothing mixes until the next update";
    // Enough to cover the 11025 samples and at least one full block of silence: with blocks of
    // 1024, 10 + 2 blocks give 12288 samples.
    const uint32_t blocks = kClipFrames / m_Block + 2;
    Frame(blocks);
    ASSERT_EQ(capture.left.size(), start + static_cast<size_t>(blocks) * m_Block);
    // Sample i of the clip must sit at start + i, so the clip begins on the very first sample of
    // the block mixed after the play.
    for (size_t i = 0; i < kClipFrames; ++i)
        ASSERT_NEAR(capture.left[start + i], expected(i), 1e-6f) << i;
    for (size_t i = start + kClipFrames; i < capture.left.size(); ++i)
        ASSERT_EQ(capture.left[i], 0.0f) << "silence after the clip, at " << i;

    // A play at a DSP time starts on exactly that sample: a quarter-second mark, exact in seconds.
    const uint64_t rate = kOutputRate;
    const uint64_t clock = m_Manager->GetDSPClock();
    // The current DSP time in quarter seconds, rounded down, plus 2, so the start is more than one
    // quarter ahead. A clock of 13312 with no paused ticks gives 1 + 2 = 3.
    const uint64_t quarters = (clock - m_Manager->GetPausedTicks()) * 4 / rate + 2;
    // Back to kit ticks: 3 * 44100 / 4 = 33075. A quarter second is 11025 whole samples, so the
    // division leaves no remainder.
    const uint64_t startTick = quarters * rate / 4 + m_Manager->GetPausedTicks();
    // Turns a clock value into an index in the capture. If the clock is ahead of the capture's
    // length the unsigned result wraps, and adding startTick below wraps it back.
    const size_t offset = capture.left.size() - static_cast<size_t>(clock);
    source.Play(static_cast<double>(quarters) / 4.0);
    // The division gives the whole blocks before the start, and two more take the mix past it:
    // 19763 ticks in blocks of 1024 need 19 + 2 blocks.
    Frame(static_cast<uint32_t>((startTick - clock) / m_Block) + 2);
    const size_t first = offset + static_cast<size_t>(startTick);
    ASSERT_LT(first + 1, capture.left.size());
    // Together with the next two checks this pins the start to one sample. The first clip sample
    // is 1 / 32768 times the gain, small but well above the tolerance of 0.000001, so a start one
    // sample late would fail.
    EXPECT_EQ(capture.left[first - 1], 0.0f);
    EXPECT_NEAR(capture.left[first], expected(0), 1e-6f);
    EXPECT_NEAR(capture.left[first + 1], expected(1), 1e-6f);
    source.Stop(true);
}
} // namespace AudioTests
