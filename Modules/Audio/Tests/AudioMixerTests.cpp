// The mixer runtime over the stepped kit: transitions, levels, mute and solo, the side-chain
// compressor, suspension; the effect wrapper and the plug-in registry.
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGlue.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Tests/AudioMixerConstantWriter.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace AudioTests
{
namespace AudioMixerTestsLocal
{
// A constant of groups (parent per group), P parameters (group g's volume is parameter g), one
// snapshot of zeros per entry of `snapshots`.
AudioMixerConstant MakeConstant(std::initializer_list<int32_t> parents, int32_t parameters, int32_t snapshots = 1)
{
    AudioMixerConstant c;
    int32_t g = 0;
    for (int32_t parent : parents)
    {
        AudioMixerGroupConstant& group = c.groups.emplace_back();
        group.parentIndex = parent;
        // A group beyond the parameter count gets -1, meaning no volume parameter.
        // MakeConstant({-1}, 0) therefore gives a lone master without one.
        group.volumeIndex = g < parameters ? g : -1;
        // Starts at 1, so no group has an identifier of zeros and no two share one.
        group.identifier[0] = static_cast<uint32_t>(g + 1);
        c.groupNames.emplace_back(g == 0 ? "Master" : "Group");
        ++g;
    }
    c.parameterCount = parameters;
    for (int32_t s = 0; s < snapshots; ++s)
        c.snapshots.emplace_back().values.resize(static_cast<size_t>(parameters), 0.0f);
    return c;
}

// Holds one constant and at most one runtime built from it. The constant is passed again to each
// runtime call, so a test can edit it and see the change at the next Update. A second Create needs
// the first runtime destroyed beforehand, because the pointer is overwritten.
class AudioMixerTest : public AudioSourceTest
{
protected:
    void TearDown() override
    {
        // The runtime goes before the base class tears down, since destroying it still needs the
        // kit system. Tests that destroy their own runtime set the pointer to null to skip this.
        if (m_Runtime != nullptr)
            DestroyAudioMixerRuntime(m_Runtime, m_Constant, Kit());
        m_Runtime = nullptr;
        AudioSourceTest::TearDown();
    }
    AudioMixerRuntime& Create(bool suspend = false)
    {
        m_Runtime = CreateAudioMixerRuntime(m_Constant, Kit(), 0, suspend);
        EXPECT_NE(m_Runtime, nullptr);
        return *m_Runtime;
    }
    // The last argument is the suspend threshold. The suspension test calls the function directly
    // because it needs another value than this 0.
    void Update(float delta) { UpdateAudioMixerRuntime(m_Constant, *m_Runtime, Kit(), delta, 0.0f); }

    AudioMixerConstant m_Constant;
    AudioMixerRuntime* m_Runtime = nullptr;
};

float Curve(int32_t type, float t)
{
    switch (type)
    {
    case 0: return t;
    case 1: return 3 * t * t - 2 * t * t * t;
    case 2: return t * t;
    default: return std::sqrt(t);
    }
}
} // namespace AudioMixerTestsLocal
using namespace AudioMixerTestsLocal;

// The target snapshot holds 10 and the start value is 0, so the current value reads directly as
// ten times the curve.
TEST_F(AudioMixerTest, TransitionsFollowTheirTypeDurationAndProgress)
{
    struct Case
    {
        int32_t type;
        float duration;
        float progress; // after the first update
        float expected;
    };
    std::vector<Case> cases = {{0, 0.0f, 1.0f, 10.0f},  {3, 0.0f, 1.0f, 10.0f},  // duration 0: the target at once
                               {4, 1.0f, 0.25f, 10.0f}, {4, 1.0f, 0.0f, 0.0f},   // 4 jumps with positive progress
                               {5, 1.0f, 0.75f, 0.0f},  {5, 1.0f, 1.0f, 10.0f},  // 5 holds until the end
                               {7, 1.0f, 0.5f, 0.0f}};                             // unknown: 0
    // Adds the smooth types at three points of a two-second transition. Type 2 at 0.5, for
    // example, is stepped by one second and must give 10 x 0.25 = 2.5.
    for (int32_t type = 0; type < 4; ++type)
        for (float t : {0.25f, 0.5f, 0.75f})
            cases.push_back({type, 2.0f, t, 10.0f * Curve(type, t)});
    m_Constant = MakeConstant({-1}, 1, 2);
    m_Constant.snapshots[1].values[0] = 10.0f;
    AudioMixerRuntime& r = Create();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " duration " << c.duration << " progress " << c.progress);
        m_Constant.snapshots[1].transitionType = c.type;
        // One runtime serves all cases, so the transition is rewound by hand: the start, current,
        // target, duration and progress left by the case before are overwritten.
        r.startValues[0] = 0.0f;
        r.currentValues[0] = 0.0f;
        r.targetSnapshot = 1;
        r.transitionDuration = c.duration;
        r.transitionProgress = 0.0f;
        // The step is the progress times the duration. For a duration of 0 it is 0 as well, and
        // the value must still reach the target.
        Update(c.progress * c.duration);
        EXPECT_NEAR(r.currentValues[0], c.expected, 1e-4f);
    }
    // An override gives its parameter its own type.
    m_Constant.snapshots[1].transitionType = 0;
    m_Constant.snapshots[1].overrides.push_back({0, 5});
    // The duration is still the 2 seconds of the last case, so the one-second step below stops
    // halfway. The snapshot's linear type would give 5 there; the override's type 5 holds the
    // start value, 0.
    r.transitionProgress = 0.0f;
    Update(1.0f);
    EXPECT_EQ(r.currentValues[0], 0.0f);
}

// The cut-off is inclusive: -80 dB is exactly zero gain, while -79.9 dB is still a small positive
// one.
TEST_F(AudioMixerTest, GroupVolumesAtOrBelowMinus80DecibelsGiveGainZero)
{
    struct Case
    {
        float decibels;
        bool silent;
    };
    const Case cases[] = {{-81.0f, true}, {-80.0f, true}, {-79.9f, false}, {0.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.decibels);
        EXPECT_EQ(DecibelToLinearGain(c.decibels) == 0.0f, c.silent);
    }
    // -6 dB is 10^-0.3, about 0.501. The tolerance leaves room for an approximated power function.
    EXPECT_NEAR(DecibelToLinearGain(-6.0f), std::pow(10.0f, -0.3f), 2e-3f);
    m_Constant = MakeConstant({-1, 0}, 2);
    // Parameter 1 is the volume of group 1, so the master keeps 0 dB and a gain of 1 while its
    // child falls silent.
    m_Constant.snapshots[0].values[1] = -80.0f;
    AudioMixerRuntime& r = Create();
    EXPECT_EQ(r.vuFaders[1].targetGain.load(), 0.0f);
    // Starts at -1, so the 0 expected below must have been written by the kit.
    float factor = -1;
    r.groups[1]->getAudibilityFactor(&factor);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_EQ(r.vuFaders[0].targetGain.load(), 1.0f);
}

TEST_F(AudioMixerTest, LevelsGiveSilenceOrFullGainWhenPastTheExponentsRangeOrNotANumber)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float exponent;
        float expected; // 2^exponent as the approximation gives it, infinity past the float range
    };
    // 2^-127 is the floor; 2^128 and up is past the largest float.
    const Case exponents[] = {{-inf, std::ldexp(1.0f, -127)}, {nan, std::ldexp(1.0f, -127)}, {-1e30f, std::ldexp(1.0f, -127)},
                              {0.0f, 1.0f},                   {127.0f, std::ldexp(1.0f, 127)}, {128.0f, inf},
                              {3e9f, inf},                    {1e30f, inf},                   {inf, inf}};
    for (const Case& c : exponents)
    {
        SCOPED_TRACE(c.exponent);
        // Exact comparison is right even for an approximation, because the finite results here are
        // whole powers of two.
        EXPECT_EQ(FastExp2(c.exponent), c.expected);
    }
    // Not-a-number counts as silence. A level too large for a float gives an infinite gain.
    const Case decibels[] = {{nan, 0.0f}, {-inf, 0.0f}, {1e30f, inf}, {inf, inf}};
    for (const Case& c : decibels)
    {
        SCOPED_TRACE(c.exponent);
        EXPECT_EQ(DecibelToLinearGain(c.exponent), c.expected);
    }
    // A transition between the float range's ends passes through a NaN at its start (-big + 0 x inf):
    // the group falls silent rather than taking an undefined gain.
    m_Constant = MakeConstant({-1, 0}, 2, 2);
    // Both ends are finite, but their distance of 6.8e38 is beyond the float range of about 3.4e38
    // and becomes infinite.
    m_Constant.snapshots[0].values[1] = -3.4e38f;
    m_Constant.snapshots[1].values[1] = 3.4e38f;
    AudioMixerRuntime& r = Create();
    r.targetSnapshot = 1;
    r.transitionDuration = 1.0f;
    r.transitionProgress = 0.0f;
    Update(0.0f);
    EXPECT_TRUE(std::isnan(r.currentValues[1]));
    EXPECT_EQ(r.vuFaders[1].targetGain.load(), 0.0f);
    // Halfway, the value is -3.4e38 plus half of infinity, which is infinity, and so is the gain
    // made from it.
    Update(0.5f);
    EXPECT_EQ(r.vuFaders[1].targetGain.load(), inf);
}

// Three blocks run through one fader. The first settles at 0.5, the second targets a gain close
// enough to 1 to be copied through, and the third must ramp from the kept 0.5 and not from the
// skipped 1.0005.
TEST_F(AudioMixerTest, AFaderNearUnityPassesInputAndKeepsItsGainSoALaterTargetRampsFromIt)
{
    AudioMixerFaderState fader;
    fader.flags = AudioMixerFaderState::kFlagApplyGain;
    AudioPluginEffectState state{};
    // The effect state is set up by hand around a fader on the stack, so neither create nor
    // release is called.
    state.effectData = &fader;
    const AudioPluginEffectDefinition& definition = GetVUFaderDefinition();
    constexpr uint32_t kFrames = 4;
    float in[kFrames * 2] = {1, 1, 1, 1, 1, 1, 1, 1}, out[kFrames * 2] = {};
    fader.targetGain = 0.5f;
    definition.process(&state, in, out, kFrames, 2, 2);
    EXPECT_EQ(fader.currentGain, 0.5f);
    fader.targetGain = 1.0005f; // within 0.001 of 1: unchanged input, the older gain kept
    definition.process(&state, in, out, kFrames, 2, 2);
    EXPECT_EQ(std::memcmp(in, out, sizeof(in)), 0);
    EXPECT_EQ(fader.currentGain, 0.5f);
    fader.targetGain = 0.0f; // ramps from 0.5 across the block
    definition.process(&state, in, out, kFrames, 2, 2);
    // The step is (0 - 0.5) / 4 = -0.125 a frame, and the first frame still has the old gain. The
    // target itself is reached only after the last frame.
    const float expected[kFrames] = {0.5f, 0.375f, 0.25f, 0.125f};
    for (uint32_t k = 0; k < kFrames; ++k)
    {
        // Samples are interleaved, so both channels of a frame must get the same gain.
        EXPECT_FLOAT_EQ(out[2 * k], expected[k]);
        EXPECT_FLOAT_EQ(out[2 * k + 1], expected[k]);
    }
}

TEST_F(AudioMixerTest, ASendAtMinus80DecibelsIsBypassed)
{
    m_Constant = MakeConstant({-1, 0, 0}, 3);
    m_Constant.sideChainBufferCount = 1;
    AudioMixerEffectConstant& receive = m_Constant.effects.emplace_back();
    receive.type = kAudioMixerEffectReceive;
    receive.groupIndex = 1;
    // Adding this effect can move the list's storage, so the reference to the receive effect must
    // not be used from here on.
    AudioMixerEffectConstant& send = m_Constant.effects.emplace_back();
    send.type = kAudioMixerEffectSend;
    send.groupIndex = 2;
    // Effect 0 is the receive effect above. The send writes into the side-chain buffer of its
    // target, so the two records must hold the same pointer.
    send.sendTargetIndex = 0;
    send.wetLevelIndex = 2;
    m_Constant.snapshots[0].values[2] = -80.0f;
    AudioMixerRuntime& r = Create();
    ASSERT_NE(r.effects[1].dsp, nullptr);
    EXPECT_EQ(r.effects[1].sideChainBuffer, r.effects[0].sideChainBuffer);
    bool bypass = false;
    r.effects[1].dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    // The current, start and snapshot values are all changed. An update works the current value
    // out anew, and a leftover -80 in one of them could bring the bypass back.
    r.currentValues[2] = r.startValues[2] = m_Constant.snapshots[0].values[2] = -6.0f;
    Update(0.0f);
    r.effects[1].dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
}

TEST_F(AudioMixerTest, SoloMutesEveryGroupOutsideTheSoloedSubtreeAndAMutedGroupIsSilent)
{
    // 0 master, 1 A, 2 A's child, 3 B.
    m_Constant = MakeConstant({-1, 0, 1, 0}, 4);
    m_Constant.groups[1].solo = true;
    AudioMixerRuntime& r = Create();
    ResolveAudioMixerMuteSolo(m_Constant, r);
    // The master itself counts as outside the soloed subtree and is muted, yet group 1 is still
    // heard through it. Muting changes where a source of the group is sent, not the group's own
    // path to the output. Group 2 is heard because its parent is soloed.
    const bool muted[] = {true, false, false, true};
    for (int32_t g = 0; g < 4; ++g)
    {
        SCOPED_TRACE(g);
        EXPECT_EQ(GetAudioMixerGroupOutput(r, g) == r.muteGroup, muted[g]);
    }
    // Flags changed in the constant take effect only once the mute and solo state is resolved
    // again.
    m_Constant.groups[1].solo = false;
    m_Constant.groups[3].mute = true;
    ResolveAudioMixerMuteSolo(m_Constant, r);
    EXPECT_EQ(GetAudioMixerGroupOutput(r, 3), r.muteGroup);
    EXPECT_EQ(GetAudioMixerGroupOutput(r, 1), r.groups[1]);

    // Heard: a channel in the muted group's output adds nothing to the master's blocks.
    AttachAudioMixerMaster(r, *m_Manager->GetChannelGroup_FX_UseVolume());
    MasterCapture capture;
    CaptureMasterInto(capture);
    // The clip lasts eight blocks, more than the five frames stepped below, so silence comes from
    // the routing and not from the clip's end.
    AudioClip& clip = MakePCMClip("tone.bank", std::vector<int16_t>(8 * m_Block, 16000));
    AudioSource& source = MakeSource(&clip);
    source.Play(0);
    // The source needs a frame to get a playing channel, which is then moved between groups by
    // hand.
    Frame();
    source.GetMainChannel().Get()->GetFMODChannel()->setChannelGroup(GetAudioMixerGroupOutput(r, 3));
    Frame(2);
    ASSERT_GE(capture.left.size(), 2u * m_Block);
    const float last = capture.left.back();
    // Only the last sample is checked, because the first frame was mixed before the channel moved
    // to the mute group.
    EXPECT_EQ(last, 0.0f);
    source.GetMainChannel().Get()->GetFMODChannel()->setChannelGroup(GetAudioMixerGroupOutput(r, 1));
    Frame(2);
    EXPECT_GT(std::fabs(capture.left.back()), 0.1f);
}

// For amplitude 0.5 the mean power is 0.125, so y is 12.5 and the gain without a knee is
// 12.5^-0.375, about 0.39. With the 30 dB knee the same level is inside the curve and gives about
// 0.30. For amplitude 0.05, y is 0.125, below the threshold, and the gain stays 1.
TEST_F(AudioMixerTest, TheCompressorReducesByTheRatioOutsideTheKneeAndByTheKneeCurveInside)
{
    struct Case
    {
        float amplitude;
        float knee;
    };
    // Threshold -20 dB, ratio 4: a sine of power -9 dB is 11 dB over; with a 30 dB knee it sits inside.
    const Case cases[] = {{0.5f, 0.0f}, {0.5f, 30.0f}, {0.05f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << " knee " << c.knee);
        const AudioPluginEffectDefinition& duck = GetDuckVolumeDefinition();
        AudioPluginEffectState state{};
        state.sampleRate = 48000;
        ASSERT_EQ(duck.create(&state), 0);
        duck.setFloatParameter(&state, 0, -20.0f); // threshold
        duck.setFloatParameter(&state, 1, 4.0f);   // ratio
        duck.setFloatParameter(&state, 2, 1.0f);   // slow detector: the envelope is the sine's mean power
        duck.setFloatParameter(&state, 3, 1.0f);
        duck.setFloatParameter(&state, 5, c.knee);
        duck.setFloatParameter(&state, 6, 0.0f); // detect from the input
        std::vector<float> in(1024), out(1024);
        // 400 blocks of 1024 samples are about 8.5 seconds at 48000 Hz. That is many times the
        // one-second detector time, so the envelope has settled.
        for (int block = 0; block < 400; ++block)
        {
            // The phase uses the running sample number, so the sine goes on unbroken from block to
            // block.
            for (size_t k = 0; k < in.size(); ++k)
                in[k] = c.amplitude * std::sin(0.05f * static_cast<float>(block * 1024 + static_cast<int>(k)));
            duck.process(&state, in.data(), out.data(), 1024, 1, 1);
        }
        const auto& d = *static_cast<AudioMixerDuckState*>(state.effectData);
        // y is the envelope divided by the threshold power, so 1 means exactly at the threshold.
        const double y = std::pow(10.0, 2.0) * d.envelope; // T = 10^(0.1 * 20)
        // The half turns a ratio of powers into a gain for amplitudes. Ratio 4 gives -0.375.
        const double s = (1.0 / 4.0 - 1.0) * 0.5;
        double expected = 1.0;
        // The knee reaches from -knee to +knee decibels around the threshold. With a knee of 0
        // both ends fall on 1 and the curve drops out.
        const double kneeStart = std::pow(10.0, -0.1 * c.knee);
        if (y > 1.0 / kneeStart)
            expected = std::pow(y, s);
        else if (y >= kneeStart)
        {
            const double x = 10.0 * std::log10(y) + c.knee;
            // At the upper end x is twice the knee, and the result equals y^s there, so the curve
            // joins the straight part without a jump.
            expected = std::pow(10.0, (s * 0.025 / (c.knee > 0 ? c.knee : 1.0)) * x * x);
        }
        EXPECT_NEAR(d.envelope, 0.5 * c.amplitude * c.amplitude, 0.05 * c.amplitude * c.amplitude);
        // The expected gain comes from the measured envelope, so remaining ripple in the detector
        // does not use up this 1 percent.
        EXPECT_NEAR(d.gain, expected, 0.01 * expected);
        if (c.amplitude < 0.1f)
        {
            EXPECT_NEAR(d.gain, 1.0f, 1e-3f) << "below the threshold: no reduction";
        }
        duck.release(&state);
    }
}

// An attack of 0 gives a smoothing coefficient of 1, so the envelope jumps to the new power in a
// single sample.
TEST_F(AudioMixerTest, ADuckWithAttackZeroFollowsTheDetectorAtOnce)
{
    EXPECT_EQ(SmoothingCoefficient(0.99f, 0.0f), 1.0f);
    const AudioPluginEffectDefinition& duck = GetDuckVolumeDefinition();
    AudioPluginEffectState state{};
    state.sampleRate = 48000;
    ASSERT_EQ(duck.create(&state), 0);
    duck.setFloatParameter(&state, 2, 0.0f);
    float side[2] = {0.5f, 0.5f};
    state.sideChainBuffer = side;
    // The input is silent, so the envelope of 0.25, which is 0.5 squared, can only come from the
    // side chain. Parameter 6 is left as create set it.
    float in[2] = {0, 0}, out[2] = {};
    duck.process(&state, in, out, 1, 2, 2);
    EXPECT_NEAR(static_cast<AudioMixerDuckState*>(state.effectData)->envelope, 0.25f, 1e-6f);
    duck.release(&state);
}

// A silent mixer is updated before and after its hold runs out. It may suspend only in the second
// update, and only when created with suspension enabled.
TEST_F(AudioMixerTest, SuspendsOnlyWhenEnabledAfterItsHoldWithTheLevelBelowTheThreshold)
{
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled);
        m_Constant = MakeConstant({-1}, 1);
        AudioMixerRuntime& r = Create(enabled);
        AttachAudioMixerMaster(r, *m_Manager->GetChannelGroup_FX_UseVolume());
        SetAudioMixerAwake(r, true);
        SetAudioMixerAwake(r, true); // already awake: the hold restarts at one second
        // The hold is counted in samples, so one second equals the output sample rate.
        EXPECT_EQ(r.vuFaders[0].suspendHold.load(), r.outputSampleRate);
        const float threshold = enabled ? 1.0f : 0.0f;
        UpdateAudioMixerRuntime(m_Constant, r, Kit(), 0.0f, threshold);
        EXPECT_FALSE(r.suspended) << "the hold has not run out";
        // The extra block makes up for the rounded-down division. At 48000 Hz and 1024 samples, 46
        // + 1 = 47 blocks cover 48128 samples, just over the second.
        const uint32_t blocksPerSecond = static_cast<uint32_t>(r.outputSampleRate) / m_Block + 1;
        Frame(blocksPerSecond);
        UpdateAudioMixerRuntime(m_Constant, r, Kit(), 0.0f, threshold);
        EXPECT_EQ(r.suspended, enabled);
        // Destroyed here because the next pass creates another runtime. The null keeps TearDown
        // from destroying this one again.
        DestroyAudioMixerRuntime(m_Runtime, m_Constant, Kit());
        m_Runtime = nullptr;
    }
}

namespace AudioMixerTestsLocal
{
int32_t g_Failing = 0;
// A non-zero result is a plug-in's sign of failure. The tests of kit error reporting rely on it.
int32_t FailingSet(AudioPluginEffectState*, int32_t, float)
{
    return 1;
}
float g_SeenSideChain = -1.0f;
// Keeps the first side-chain sample as the effect saw it during the block, before the wrapper can
// clear the buffer. It expects the state to carry such a buffer, and it copies the input through.
int32_t RecordSideChain(AudioPluginEffectState* state, float* in, float* out, uint32_t length, int32_t channels, int32_t)
{
    g_SeenSideChain = state->sideChainBuffer[0];
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(channels));
    return 0;
}
AudioPluginParameterDefinition g_Parameter{"Level", "dB", "", -80, 0, 0, 1, 1, 0};
// The definitions made here share the one static parameter and the same callbacks, and differ only
// in name and flags. Their parameter setter fails on purpose.
AudioPluginEffectDefinition MakeTestDefinition(const char* name, uint64_t flags)
{
    AudioPluginEffectDefinition d{};
    d.structSize = AudioPluginEffectDefinition::kStructSize;
    d.parameterStructSize = sizeof(AudioPluginParameterDefinition);
    d.parameterCount = 1;
    d.parameterDefinitions = &g_Parameter;
    d.flags = flags;
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    d.process = &RecordSideChain;
    d.setFloatParameter = &FailingSet;
    return d;
}
// The two share a name but have flags 0 and 2, so the flags reveal which plug-in's entry was
// found.
AudioPluginEffectDefinition g_First = MakeTestDefinition("Echoes", 0);
AudioPluginEffectDefinition g_Second = MakeTestDefinition("Echoes", 2);
AudioPluginEffectDefinition* g_FirstList[] = {&g_First};
AudioPluginEffectDefinition* g_SecondList[] = {&g_Second};
// A plug-in's entry point: it hands back its list of definitions through the pointer and returns
// how many there are.
int32_t FirstPlugin(AudioPluginEffectDefinition*** definitions)
{
    *definitions = g_FirstList;
    return 1;
}
int32_t SecondPlugin(AudioPluginEffectDefinition*** definitions)
{
    *definitions = g_SecondList;
    return 1;
}
} // namespace AudioMixerTestsLocal
using namespace AudioMixerTestsLocal;

TEST_F(AudioMixerTest, TwoPluginsOfOneDefinitionNameGiveOneEntryAndAGonePluginLosesIt)
{
    RegisterAudioPlugin("first", &FirstPlugin);
    RegisterAudioPlugin("second", &SecondPlugin);
    // The mask selects entries by their flags. The entry that won has none set, so even a mask of
    // all bits finds nothing; the second plug-in's flags of 2 would have shown up.
    EXPECT_EQ(m_Manager->GetEffectDefinitions(~0ull).size(), 0u) << "the first, of flags 0, wins";
    AudioEffectInternal* echoes = m_Manager->FindEffectDefinition("Echoes");
    ASSERT_NE(echoes, nullptr);
    EXPECT_EQ(echoes->GetFlags(), 0u);
    EXPECT_EQ(m_Manager->FindEffectDefinition("echoes"), nullptr) << "names compare case-sensitively";
    UnregisterAudioPlugin("first");
    // The second plug-in stayed registered behind the first and now supplies the name. Its flags
    // of 2 also let the spatializer lookup find it.
    EXPECT_EQ(m_Manager->FindSpatializerEffect("Echoes")->GetFlags(), 2u) << "the second's entry after the first is gone";
    UnregisterAudioPlugin("second");
    EXPECT_EQ(m_Manager->FindEffectDefinition("Echoes"), nullptr);
}

TEST_F(AudioMixerTest, AFailingPluginCallbackFailsTheKitCallWith80)
{
    AudioEffectInternal effect(g_First);
    AudioKit::DSP* dsp = effect.CreateDSP(Kit(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    // The plug-in's callback returns 1, and the wrapper turns that into the kit's own result for
    // an unsupported call.
    EXPECT_EQ(dsp->setParameter(0, 1.0f), AudioKit::kResultUnsupported);
    EXPECT_EQ(AudioKit::kResultUnsupported, 80);
    AudioPluginEffectState* state = AudioEffectInternal::GetState(dsp);
    ASSERT_NE(state, nullptr);
    // A structure size that plug-ins can check, not related to the result code 80 above.
    EXPECT_EQ(state->structSize, 80u);
    EXPECT_EQ(state->hostAPIVersion, 0x10402u);
    EXPECT_EQ(state->dsp, dsp);
    dsp->release();
}

TEST_F(AudioMixerTest, TheSideChainIsClearedAfterEveryBlockAndBeforeOneThatFollowsASkippedBlock)
{
    AudioEffectInternal effect(MakeTestDefinition("Receiver", AudioPluginEffectDefinition::kFlagSideChainTarget));
    constexpr uint32_t kFrames = 4;
    // One channel of one block, owned by the test. The wrapper works on this memory itself, so the
    // test can look at what is left in it.
    float buffer[kFrames] = {};
    AudioKit::DSP* dsp = effect.CreateDSP(Kit(), nullptr, buffer, nullptr);
    ASSERT_NE(dsp, nullptr);
    AudioPluginEffectState* state = AudioEffectInternal::GetState(dsp);
    ASSERT_NE(state->flags & AudioPluginEffectState::kFlagSideChainTarget, 0u);
    float in[kFrames] = {}, out[kFrames] = {};
    EffectHostState& host = GetEffectHostState();
    // The tick belongs to the shared host state, so it is saved here and put back at the end.
    const uint64_t tick = host.dspTick.load();
    // Plays one block by hand: sets the tick, fills the buffer as senders would, and calls the
    // kit's read callback directly. Stepping the kit instead would move the tick on its own and
    // leave no way to skip a block.
    auto block = [&](uint64_t at, float fill) {
        host.dspTick.store(at);
        std::fill(buffer, buffer + kFrames, fill);
        dsp->m_Description.read(&dsp->m_State, in, out, kFrames, 1, 1);
    };
    block(tick, 0.0f); // first: sets the previous tick
    block(tick + kFrames, 0.75f);
    EXPECT_EQ(g_SeenSideChain, 0.75f) << "one block on: what the senders wrote is read";
    EXPECT_EQ(buffer[0], 0.0f) << "cleared after the block";
    // After a block at tick + 4 the next is due at tick + 8. This one comes at tick + 12, so the
    // 0.5 counts as left over and is wiped before the effect sees it.
    block(tick + 3 * kFrames, 0.5f);
    EXPECT_EQ(g_SeenSideChain, 0.0f) << "a block skipped: stale samples cleared before";
    EXPECT_EQ(buffer[kFrames - 1], 0.0f);
    host.dspTick.store(tick);
    dsp->release();
}
} // namespace AudioTests

// ---- mixers as assets, with sources routed into their groups ----
namespace AudioTests
{
namespace AudioMixerTestsLocal
{
// Builds mixers and groups as engine objects. New ones go to the front of m_Objects, so a group
// stands before the mixer it refers to.
class AudioMixerAssetTest : public AudioSourceTest
{
protected:
    // The bytes are set before the load step. Data that is no valid constant is accepted here and
    // shows up later, when a runtime is asked for.
    AudioMixer& MakeMixer(const char* name, const std::vector<uint8_t>& data)
    {
        AudioMixer* mixer = Object::Produce<AudioMixer>();
        mixer->SetName(name);
        mixer->SetConstantData(data.data(), data.size());
        mixer->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Objects.insert(m_Objects.begin(), mixer->GetInstanceID());
        return *mixer;
    }
    AudioMixerGroup& MakeGroup(AudioMixer& mixer, const AudioMixerConstant& constant, int32_t index)
    {
        AudioMixerGroup* group = Object::Produce<AudioMixerGroup>();
        group->m_AudioMixer = PPtr<AudioMixer>(mixer.GetInstanceID());
        // The four identifier words tie the group object to its entry in the mixer's constant, so
        // the index must be one of the constant's groups.
        std::copy(constant.groups[static_cast<size_t>(index)].identifier,
                  constant.groups[static_cast<size_t>(index)].identifier + 4, group->m_GroupID.data);
        m_Objects.insert(m_Objects.begin(), group->GetInstanceID());
        return *group;
    }
    // A looping source of a constant level routed into the group.
    AudioSource& MakeRoutedSource(AudioMixerGroup& group, float level, uint32_t blocks, bool loop)
    {
        AudioClip& clip = MakePCMClip(loop ? "music.bank" : "effects.bank",
                                      std::vector<int16_t>(blocks * m_Block, static_cast<int16_t>(level * 32767.0f)));
        AudioSource& source = MakeSource(&clip);
        source.SetLoop(loop);
        source.SetOutputAudioMixerGroup(group.GetInstanceID());
        return source;
    }
    // Averages the size of the last `count` samples. At least that many must have been captured,
    // because the start index is an unsigned subtraction.
    static float MeanLevel(const std::vector<float>& samples, size_t count)
    {
        double sum = 0;
        for (size_t i = samples.size() - count; i < samples.size(); ++i)
            sum += std::fabs(samples[i]);
        return static_cast<float>(sum / static_cast<double>(count));
    }
};
} // namespace AudioMixerTestsLocal
using namespace AudioMixerTestsLocal;

TEST_F(AudioMixerAssetTest, TheStoredConstantReadsBackAndBadBytesAreRefused)
{
    const AudioMixerConstant written = MakeDuckingConstant();
    const std::vector<uint8_t> bytes = AudioMixerConstantWriter().Write(written);
    AudioMixerConstant read;
    core::string why;
    ASSERT_TRUE(ReadAudioMixerConstant(bytes.data(), bytes.size(), read, &why)) << why.c_str();
    EXPECT_EQ(read.groups.size(), 3u);
    EXPECT_EQ(read.groupNames[1], "Music");
    EXPECT_EQ(read.effects[1].sendTargetIndex, 0);
    // Parameters 4 to 10 make seven.
    EXPECT_EQ(read.effects[0].parameterIndices.size(), 7u);
    EXPECT_EQ(read.snapshots[0].values[4], -40.0f);
    EXPECT_EQ(read.sideChainBufferCount, 1);
    // The cuts leave nothing, stop inside the second word, stop halfway and drop only the last
    // byte. The reader must notice each one and not read past the end.
    for (size_t cut : {size_t(0), size_t(7), bytes.size() / 2, bytes.size() - 1})
    {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ReadAudioMixerConstant(bytes.data(), cut, read, &why));
    }
    AudioMixerConstant bad = written;
    // There are only two effects, so a target of 5 points at none. The bytes are complete; it is
    // the value that has to be refused.
    bad.effects[1].sendTargetIndex = 5;
    const std::vector<uint8_t> badBytes = AudioMixerConstantWriter().Write(bad);
    EXPECT_FALSE(ReadAudioMixerConstant(badBytes.data(), badBytes.size(), read, &why));
}

TEST_F(AudioMixerAssetTest, TheStoredConstantIsRefusedWhenASnapshotValueIsNotFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        bool read;
    };
    // Finite values near the ends of the float range are accepted, which is why the runtime must
    // cope by itself with a transition between them.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), false}, {inf, false}, {-inf, false},
                          {-3.4e38f, true}, {3.4e38f, true}, {-80.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        AudioMixerConstant written = MakeDuckingConstant();
        written.snapshots[0].values[1] = c.value;
        const std::vector<uint8_t> bytes = AudioMixerConstantWriter().Write(written);
        AudioMixerConstant read;
        core::string why;
        EXPECT_EQ(ReadAudioMixerConstant(bytes.data(), bytes.size(), read, &why), c.read);
        // The message has to name the snapshot and the value's position, so that a bad entry can
        // be found.
        if (!c.read)
            EXPECT_NE(why.find("snapshot 0 value 1"), core::string::npos) << why.c_str();
        // The check on the structure in memory must agree with the one made while reading bytes.
        EXPECT_EQ(ValidateAudioMixerConstant(written, nullptr), c.read);
    }
}

// Measures the music group's own output, first alone, then while the effects play, then after they
// end. Using the ratio to the first level cancels out the source level and the panning.
TEST_F(AudioMixerAssetTest, MusicDuckedByEffectsFallsByTheCurveWhileTheyPlayAndRecovers)
{
    const AudioMixerConstant constant = MakeDuckingConstant();
    AudioMixer& mixer = MakeMixer("Ducking", AudioMixerConstantWriter().Write(constant));
    AudioMixerGroup& music = MakeGroup(mixer, constant, 1);
    AudioMixerGroup& effects = MakeGroup(mixer, constant, 2);
    AudioSource& musicSource = MakeRoutedSource(music, 0.25f, 4, true);
    ASSERT_TRUE(EnsureMixerRuntime(mixer));
    AudioMixerRuntime& runtime = *mixer.GetRuntime();
    EXPECT_TRUE(runtime.suspended) << "nothing plays yet";
    // What the music group sends on, after its duck and fader.
    MasterCapture heard;
    AudioKit::DSPDescription description;
    description.read = &CaptureMaster;
    description.userdata = &heard;
    AudioKit::DSP* capture = nullptr;
    ASSERT_EQ(Kit().createDSP(&description, &capture), AudioKit::kResultOk);
    ASSERT_EQ(runtime.groups[1]->addDSP(capture, nullptr), AudioKit::kResultOk);
    m_Captures.push_back(capture);

    musicSource.Play(0);
    EXPECT_FALSE(runtime.suspended) << "a source starting wakes the mixer";
    Frame(8);
    const float alone = MeanLevel(heard.left, m_Block);
    ASSERT_GT(alone, 0.1f);

    // The effects clip lasts 30 blocks. The 20 frames below stay within it, and the 40 after that
    // run well past its end and the 0.1 second release.
    AudioSource& effectsSource = MakeRoutedSource(effects, 0.5f, 30, false);
    effectsSource.Play(0);
    Frame(20);
    float left = 0, right = 0;
    AudioKit::PanGains(0, &left, &right);
    const double sideChain = 0.5 * left; // the effects group's left channel, sent at 0 dB
    // 1e4 is the inverse of the threshold power, since -40 dB is 10^-4. With a pan gain of 0.7071,
    // for instance, the side chain is about 0.354, y about 1250 and the expected ratio about 0.07.
    const double y = 1e4 * sideChain * sideChain; // over the -40 dB threshold
    const double expected = std::pow(y, (1.0 / 4.0 - 1.0) * 0.5);
    EXPECT_NEAR(MeanLevel(heard.left, m_Block) / alone, expected, 0.05 * expected);

    Frame(40); // the effects ended: back within the release time
    EXPECT_NEAR(MeanLevel(heard.left, m_Block) / alone, 1.0f, 0.02f);
}

TEST_F(AudioMixerAssetTest, AMixerWhoseOutputMixerCannotBeMadeReportsBothAndPlaysThroughFXUseVol)
{
    const AudioMixerConstant constant = MakeDuckingConstant();
    // Three bytes cannot hold a constant, so this mixer never gets a runtime, as the last check
    // confirms.
    AudioMixer& broken = MakeMixer("Broken", {1, 2, 3});
    AudioMixerGroup& target = MakeGroup(broken, constant, 1);
    std::vector<uint8_t> data = AudioMixerConstantWriter().Write(MakeConstant({-1}, 0));
    AudioMixer& mixer = MakeMixer("Routed", data);
    // Set before the runtime is made, because making it also brings up the mixer that the output
    // group belongs to.
    mixer.m_OutputGroup = PPtr<AudioMixerGroup>(target.GetInstanceID());
    m_Log.Clear();
    ASSERT_TRUE(EnsureMixerRuntime(mixer));
    const std::vector<std::string> messages = Messages();
    const auto notInitialized = std::find(messages.begin(), messages.end(), "Mixer is not initialized");
    const auto invalid = std::find(messages.begin(), messages.end(),
                                   "Invalid AudioMixerGroup output for mixer: Routed, routing directly to device output.");
    ASSERT_NE(notInitialized, messages.end());
    ASSERT_NE(invalid, messages.end());
    // The failing output mixer reports first, and then the routed mixer reports what it does about
    // it. The routed mixer still runs, with its master group under FX_UseVol.
    EXPECT_LT(notInitialized, invalid);
    AudioKit::ChannelGroup* parent = nullptr;
    mixer.GetRuntime()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_FALSE(EnsureMixerRuntime(broken));
}

// A group loaded from disk must keep the identifier that its mixer's constant refers to. One
// created from code gets its own, so that two groups do not claim the same entry.
TEST_F(AudioMixerAssetTest, AGroupAwokenWithTheNewIdentifierBitGetsAFreshIdentifier)
{
    const AudioMixerConstant constant = MakeDuckingConstant();
    AudioMixer& mixer = MakeMixer("Mixer", AudioMixerConstantWriter().Write(constant));
    AudioMixerGroup& group = MakeGroup(mixer, constant, 1);
    const GUID loaded = group.m_GroupID;
    group.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk); // 3: bit 2 clear
    EXPECT_TRUE(group.m_GroupID == loaded);
    group.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode); // 4
    EXPECT_FALSE(group.m_GroupID == loaded);
    EXPECT_TRUE(group.m_GroupID.IsValid());
}
} // namespace AudioTests

namespace AudioTests
{
TEST_F(AudioMixerTest, AnEffectWithAWetLevelRunsBesideItsDryPathAndMutingMarksPluginEffects)
{
    // Registered before the runtime is created, because the runtime looks the effect up by name.
    RegisterAudioPlugin("first", &FirstPlugin);
    m_Constant = MakeConstant({-1, 0}, 3);
    m_Constant.pluginEffectNames.emplace_back("Echoes");
    AudioMixerEffectConstant& filter = m_Constant.effects.emplace_back();
    filter.type = AudioKit::kDSPTypeLowPass;
    filter.groupIndex = 1;
    filter.wetLevelIndex = 2;
    AudioMixerEffectConstant& plugin = m_Constant.effects.emplace_back();
    // The base type itself stands for the first entry of pluginEffectNames, here "Echoes".
    plugin.type = kAudioMixerEffectPluginBase;
    plugin.groupIndex = 1;
    m_Constant.snapshots[0].values[2] = -6.0f;
    AudioMixerRuntime& r = Create();
    AudioMixerEffectRecord& record = r.effects[0];
    ASSERT_NE(record.wet, nullptr);
    ASSERT_NE(record.dry, nullptr);
    float wet = 0, dry = 0;
    record.wet->getMix(&wet);
    record.dry->getMix(&dry);
    EXPECT_NEAR(wet, std::pow(10.0f, -0.3f), 2e-3f);
    // The two paths add up to 1: at -6 dB about 0.501 is filtered and 0.499 passes unchanged.
    EXPECT_FLOAT_EQ(dry, 1.0f - wet);
    // A wet level of -80 dB: the unit is bypassed and the dry path carries everything.
    r.startValues[2] = r.currentValues[2] = m_Constant.snapshots[0].values[2] = -80.0f;
    Update(0.0f);
    bool bypass = false;
    record.dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    record.dry->getMix(&dry);
    EXPECT_EQ(dry, 1.0f);

    AudioPluginEffectState* state = AudioEffectInternal::GetState(r.effects[1].dsp);
    ASSERT_NE(state, nullptr);
    // The plug-in sees the mute as a flag in its state and can act on it; unmuting must clear that
    // flag again.
    SetAudioMixerGroupMuted(m_Constant, r, 1, true);
    EXPECT_NE(state->flags & AudioPluginEffectState::kFlagMuted, 0u);
    SetAudioMixerGroupMuted(m_Constant, r, 1, false);
    EXPECT_EQ(state->flags & AudioPluginEffectState::kFlagMuted, 0u);
    UnregisterAudioPlugin("first");
}

TEST_F(AudioMixerTest, AKitFailureIsPrintedOnTheConsoleAndTheUpdateGoesOn)
{
    RegisterAudioPlugin("first", &FirstPlugin);
    m_Constant = MakeConstant({-1, 0}, 2);
    m_Constant.pluginEffectNames.emplace_back("Echoes");
    AudioMixerEffectConstant& plugin = m_Constant.effects.emplace_back();
    plugin.type = kAudioMixerEffectPluginBase;
    plugin.groupIndex = 1;
    // Mixer parameter 1 feeds both the group's volume and the plug-in's parameter. The plug-in
    // refuses it, and the update must carry on all the same.
    plugin.parameterIndices.push_back(1); // its set-float-parameter callback fails
    m_Constant.snapshots[0].values[1] = -3.0f;
    m_Log.Clear();
    AudioMixerRuntime& r = Create();
    ASSERT_NE(r.effects[0].dsp, nullptr);
    const std::string line = std::string("FMOD error in ./Modules/Audio/Public/mixer/audiomixerruntime line 757: code=") +
                             (AudioKit::ErrorString)(AudioKit::kResultUnsupported) + " (80)";
    EXPECT_NE(Console().find(line), std::string::npos) << Console();
    // The value is recorded as applied although the plug-in's callback failed.
    EXPECT_EQ(r.lastAppliedValues[1], -3.0f) << "the update went on";
    UnregisterAudioPlugin("first");
}

// Effects that cannot be made keep their place in the list with a null unit, so the indices of
// later ones still fit. Each failure logs two messages, the cause and then the type, in the order
// of the effects.
TEST_F(AudioMixerTest, AMissingPluginOrKitTypeIsReportedAndLeftOutWhileTheRestWorks)
{
    m_Constant = MakeConstant({-1}, 1);
    m_Constant.pluginEffectNames.emplace_back("Nowhere");
    m_Constant.effects.emplace_back().type = kAudioMixerEffectPluginBase;
    m_Constant.effects.emplace_back().type = 42;
    m_Constant.effects.emplace_back().type = kAudioMixerEffectEmbeddedFader;
    m_Log.Clear();
    AudioMixerRuntime& r = Create();
    EXPECT_EQ(r.effects[0].dsp, nullptr);
    EXPECT_EQ(r.effects[1].dsp, nullptr);
    EXPECT_NE(r.effects[2].dsp, nullptr);
    const std::vector<std::string> expected = {
        "Audio effect Nowhere could not be found. Check that the project contains the correct native audio plugin "
        "libraries and that the importer settings are set up correctly.",
        "AudioMixer: Instantiation of DSP effect of type 1000 failed. The target platform does not seem to support it.\n",
        "Could not initialise internal audio effect",
        "AudioMixer: Instantiation of DSP effect of type 42 failed. The target platform does not seem to support it.\n"};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(AudioMixerTest, SpatializerInstancesGetTheirOwnDataAndListenerDataUsersGetTheManagers)
{
    struct Case
    {
        uint64_t flags;
        bool own;
        bool listener;
    };
    const Case cases[] = {{AudioPluginEffectDefinition::kFlagSpatializer, true, false},
                          {AudioPluginEffectDefinition::kFlagListenerData, false, true},
                          {0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        AudioEffectInternal effect(MakeTestDefinition("Space", c.flags));
        // Receives the listener data the wrapper makes for this one instance, and stays null when
        // it makes none.
        SpatializerListenerData* handed = nullptr;
        AudioKit::DSP* dsp = effect.CreateDSP(Kit(), nullptr, nullptr, nullptr, &handed);
        ASSERT_NE(dsp, nullptr);
        const AudioPluginEffectState* state = AudioEffectInternal::GetState(dsp);
        EXPECT_EQ(handed != nullptr, c.own);
        if (c.own)
        {
            EXPECT_EQ(handed, state->spatializerData);
            // Both matrices start as the identity; a diagonal and an off-diagonal element are
            // sampled.
            EXPECT_EQ(handed->listenerMatrix[0], 1.0f);
            EXPECT_EQ(handed->listenerMatrix[1], 0.0f);
            EXPECT_EQ(handed->secondMatrix[15], 1.0f);
        }
        // An effect that only reads listener data points at the manager's single copy, so it must
        // be the same address and not equal contents.
        EXPECT_EQ(state->spatializerData == &m_Manager->GetSpatializerListenerData(), c.listener);
        dsp->release();
    }
}

TEST_F(AudioMixerAssetTest, ASinkCapturesItsGroupUntilFullOutlivesARuntimeAndGoesAtTheNextSetUpOnceRemoved)
{
    const AudioMixerConstant constant = MakeDuckingConstant();
    AudioMixer& mixer = MakeMixer("Sinks", AudioMixerConstantWriter().Write(constant));
    AudioMixerGroup& music = MakeGroup(mixer, constant, 1);
    // Room for three stereo blocks and ten samples, so the sink fills up partway through the
    // fourth of five frames. The -1 marks samples that were never written.
    std::vector<float> captured(3 * 2 * m_Block + 10, -1.0f);
    // Added while the mixer has no runtime. The sink gets its unit once the source's start brings
    // the mixer up.
    AudioMixerSink& sink = mixer.AddSink(music, captured.data(), static_cast<int32_t>(captured.size()));
    AudioSource& source = MakeRoutedSource(music, 0.25f, 4, true);
    source.Play(0);
    ASSERT_NE(sink.m_DSP, nullptr);
    Frame(5);
    EXPECT_EQ(sink.written.load(), static_cast<int32_t>(captured.size())) << "stops at its capacity";
    float left = 0, right = 0;
    AudioKit::PanGains(0, &left, &right);
    // The size is even and the samples are interleaved, so the last one belongs to the right
    // channel.
    EXPECT_NEAR(captured.back(), 0.25f * right, 1e-3f);
    mixer.ReleaseRuntime();
    EXPECT_EQ(sink.m_DSP, nullptr) << "the record outlives the runtime";
    ASSERT_TRUE(EnsureMixerRuntime(mixer));
    EXPECT_NE(sink.m_DSP, nullptr);
    mixer.RemoveSink(sink);
    // The removal is carried out by this set-up step. The sink reference must not be used after
    // it.
    mixer.SetUpSinks();
    EXPECT_TRUE(mixer.GetSinks().empty());
}
} // namespace AudioTests

namespace AudioTests
{
TEST_F(AudioMixerAssetTest, GroupsAndMixersStoreTheirFieldsAndReadThemBack)
{
    const AudioMixerConstant constant = MakeDuckingConstant();
    const std::vector<uint8_t> data = AudioMixerConstantWriter().Write(constant);
    AudioMixer& mixer = MakeMixer("Stored", data);
    mixer.m_EnableSuspend = false;
    mixer.m_UpdateMode = AudioMixer::kUpdateModeUnscaledTime;
    mixer.m_SuspendThreshold = -60.0f;
    AudioMixerGroup& group = MakeGroup(mixer, constant, 1);
    AudioMixerGroup& child = MakeGroup(mixer, constant, 2);
    group.SetName("Music");
    group.m_Children.push_back(PPtr<AudioMixerGroup>(child.GetInstanceID()));
    // The mixer points at one of its own groups, which only serves to store a reference; no
    // runtime is made in this test.
    mixer.m_OutputGroup = PPtr<AudioMixerGroup>(child.GetInstanceID());

    TypeTree groupTree(kMemTempAlloc);
    GenerateObjectTree(group, groupTree);
    EXPECT_EQ(FieldsOf(groupTree.Root()), (std::vector<std::string>{"m_Name:string", "m_AudioMixer:PPtr<AudioMixer>",
                                                                    "m_GroupID:GUID", "m_Children:vector"}));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(group, bytes);
    // Made with the identifier of group 0, so finding that of group 1 afterwards proves it was
    // read.
    AudioMixerGroup& readGroup = MakeGroup(mixer, constant, 0);
    EXPECT_EQ(ReadObject(readGroup, bytes), bytes.size());
    EXPECT_STREQ(readGroup.GetName(), "Music");
    EXPECT_TRUE(readGroup.m_GroupID == group.m_GroupID);
    ASSERT_EQ(readGroup.m_Children.size(), 1u);
    EXPECT_EQ(readGroup.m_Children[0].GetInstanceID(), child.GetInstanceID());

    TypeTree mixerTree(kMemTempAlloc);
    GenerateObjectTree(mixer, mixerTree);
    EXPECT_EQ(FieldsOf(mixerTree.Root()),
              (std::vector<std::string>{"m_Name:string", "m_OutputGroup:PPtr<AudioMixerGroup>", "m_SuspendThreshold:float",
                                        "m_EnableSuspend:bool", "m_UpdateMode:int", "m_StartSnapshot:int",
                                        "m_MixerConstant:vector"}));
    ByteBuffer mixerBytes(kMemTempAlloc);
    WriteObject(mixer, mixerBytes);
    // Starts without any constant data. The parsed constant checked at the end must therefore come
    // from the bytes just read, with no further load step called.
    AudioMixer& readMixer = MakeMixer("Empty", {});
    EXPECT_EQ(ReadObject(readMixer, mixerBytes), mixerBytes.size());
    EXPECT_FALSE(readMixer.m_EnableSuspend);
    EXPECT_EQ(readMixer.m_UpdateMode, AudioMixer::kUpdateModeUnscaledTime);
    EXPECT_EQ(readMixer.m_SuspendThreshold, -60.0f);
    EXPECT_EQ(readMixer.m_OutputGroup.GetInstanceID(), child.GetInstanceID());
    ASSERT_NE(readMixer.GetConstant(), nullptr);
    EXPECT_EQ(readMixer.GetConstant()->groups.size(), 3u);
}
} // namespace AudioTests
