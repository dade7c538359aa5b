// The kit's own DSP types, unit parameters, and the connections of a group's chain (a unit's wet
// link and a dry input across it), heard in the output.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include <cmath>

namespace AudioKitTests
{
using namespace AudioKit;

using AudioKitDSPTypes = KitFixture;

// The cases hold the types the kit makes and three it refuses. The parameter count of a made unit
// doubles as the first index out of range, so one number per case checks both the count and the
// bound.
TEST_F(AudioKitDSPTypes, TheKitMakesItsOwnTypesAndRefusesOthers)
{
    Start(64);
    struct Case
    {
        int32_t type;
        Result result;
        int32_t parameters;
    };
    const Case cases[] = {{kDSPTypeMixer, kResultOk, 0}, {kDSPTypeLowPass, kResultOk, 2}, {kDSPTypeHighPass, kResultOk, 2},
                          {0, kResultUnsupported, 0},    {2, kResultUnsupported, 0},     {999, kResultUnsupported, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        DSP* dsp = nullptr;
        // The unit's pointer is read only after a success. A refused type must leave it null,
        // which the loop checks before it goes on to the next case.
        ASSERT_EQ(c.result, m_System->createDSPByType(c.type, &dsp));
        if (c.result != kResultOk)
        {
            EXPECT_EQ(nullptr, dsp);
            continue;
        }
        int32_t count = -1;
        ASSERT_EQ(kResultOk, dsp->getNumParameters(&count));
        EXPECT_EQ(c.parameters, count);
        // The count is one past the last index: 2 is refused by the filters, whose indices are 0
        // and 1, and 0 is refused by the mixer, which has none.
        EXPECT_EQ(kResultInvalidParam, dsp->setParameter(c.parameters, 1.0f));
        if (c.parameters > 0)
        {
            // The low-pass's cutoff index is used for the high-pass as well, so this step holds
            // only while both filters keep the cutoff at the same index.
            ASSERT_EQ(kResultOk, dsp->setParameter(kDSPLowPassCutoff, 800.0f));
            float value = 0;
            ASSERT_EQ(kResultOk, dsp->getParameter(kDSPLowPassCutoff, &value, nullptr, 0));
            EXPECT_EQ(800.0f, value);
        }
        ASSERT_EQ(kResultOk, dsp->release());
    }
}

// Two tones go in turn through one filter on the master group, one well below the 500 Hz cutoff
// and one well above it, and the peak of the output tells them apart.
TEST_F(AudioKitDSPTypes, ALowPassPassesALowToneAndStopsAHighOne)
{
    Start(256);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(kResultOk, m_System->getMasterChannelGroup(&master));
    DSP* filter = nullptr;
    ASSERT_EQ(kResultOk, m_System->createDSPByType(kDSPTypeLowPass, &filter));
    ASSERT_EQ(kResultOk, filter->setParameter(kDSPLowPassCutoff, 500.0f));
    ASSERT_EQ(kResultOk, master->addDSP(filter, nullptr));
    for (float frequency : {100.0f, 12000.0f})
    {
        SCOPED_TRACE(frequency);
        // One second of tone at 48000 Hz. The 20 blocks of 256 take only 5120 frames of it, so the
        // clip's end never falls into the measurement.
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * std::sin(6.2831853f * frequency * static_cast<float>(i) / 48000.0f);
        Channel* channel = Play(FloatClip(tone));
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        // Without this the second pass would still hold the 100 Hz tone's frames.
        m_Capture.samples.clear();
        ASSERT_EQ(kResultOk, m_System->mixBlocks(20));
        const std::vector<float> left = Left();
        float peak = 0;
        // Only the second half is measured, frames 2560 to 5119, so the filter's start-up is left
        // out. It still spans more than five periods of the 100 Hz tone (480 frames each), enough
        // to meet a peak.
        for (size_t i = left.size() / 2; i < left.size(); ++i)
            peak = std::max(peak, std::fabs(left[i]));
        float gain = 0, unused = 0;
        PanGains(0, &gain, &unused);
        // The low tone should keep about 0.5 * 0.707 = 0.354. The high one must fall below 0.01,
        // under 3% of that.
        if (frequency < 1000.0f)
            EXPECT_NEAR(peak, 0.5f * gain, 0.05f);
        else
            EXPECT_LT(peak, 0.01f);
        // A channel left playing would add its low tone to the next pass.
        ASSERT_EQ(kResultOk, channel->stop());
    }
}

TEST_F(AudioKitDSPTypes, AUnitsWetLinkAndADryInputAcrossItMixInTheChain)
{
    Start(64);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(kResultOk, m_System->getMasterChannelGroup(&master));
    // A unit that doubles its input, with a dry path around it.
    DSPDescription doubler;
    doubler.read = [](DSPState*, float* in, float* out, uint32_t length, int32_t channels, int32_t) {
        for (size_t i = 0; i < static_cast<size_t>(length) * static_cast<size_t>(channels); ++i)
            out[i] = 2.0f * in[i];
        return kResultOk;
    };
    DSP* unit = nullptr;
    ASSERT_EQ(kResultOk, m_System->createDSP(&doubler, &unit));
    ASSERT_EQ(kResultOk, master->addDSP(unit, nullptr));
    DSP *input = nullptr, *output = nullptr;
    DSPConnection *wet = nullptr, *dry = nullptr;
    // The unit's input is the node that carries the group's mix before the unit, and its output
    // link is the wet path. The dry link made below runs from that same node straight to the head,
    // past the unit.
    ASSERT_EQ(kResultOk, unit->getInput(0, &input, nullptr));
    ASSERT_EQ(kResultOk, unit->getOutput(0, &output, &wet));
    DSP* head = nullptr;
    ASSERT_EQ(kResultOk, master->getDSPHead(&head));
    EXPECT_EQ(head, output) << "the last unit feeds the group's head";
    ASSERT_NE(nullptr, wet);
    ASSERT_EQ(kResultOk, output->addInput(input, &dry));
    ASSERT_NE(nullptr, dry);
    EXPECT_EQ(kResultDSPConnection, input->addInput(output, nullptr)) << "a later node never feeds an earlier one";
    struct Case
    {
        float wet, dry, expected; // for an input of 0.25
    };
    // Expected is 0.25 * (2 * wet + dry): with both at 0.5 it is 0.25 * 1.5 = 0.375.
    const Case cases[] = {{1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.25f}, {0.5f, 0.5f, 0.375f}};
    Channel* channel = Play(FloatClip(std::vector<float>(64 * 20, 0.25f)));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    float gain = 0, unused = 0;
    PanGains(0, &gain, &unused);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wet " << c.wet << " dry " << c.dry);
        ASSERT_EQ(kResultOk, wet->setMix(c.wet));
        ASSERT_EQ(kResultOk, dry->setMix(c.dry));
        m_Capture.samples.clear();
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        EXPECT_NEAR(Left().back(), c.expected * gain, 1e-5f);
    }
    ASSERT_EQ(kResultOk, channel->stop());
    // Releasing the unit must take the hand-made dry link out too, or the head would still count
    // one input.
    ASSERT_EQ(kResultOk, unit->release());
    int32_t inputs = 0;
    ASSERT_EQ(kResultOk, head->getNumInputs(&inputs));
    EXPECT_EQ(0, inputs) << "the dry input went with the unit";
}

// The head carries the whole group's mix, so switching it off must give exact zero. Switched on
// again, the same clip gives about 0.25 * 0.707 = 0.177, above the 0.1 asked for.
TEST_F(AudioKitDSPTypes, AnInactiveGroupHeadSilencesTheGroup)
{
    Start(64);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kResultOk, m_System->createChannelGroup("group", &group));
    Channel* channel = Play(FloatClip(std::vector<float>(64 * 10, 0.25f)));
    ASSERT_EQ(kResultOk, channel->setChannelGroup(group));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    DSP* head = nullptr;
    ASSERT_EQ(kResultOk, group->getDSPHead(&head));
    bool active = false;
    ASSERT_EQ(kResultOk, head->getActive(&active));
    EXPECT_TRUE(active);
    ASSERT_EQ(kResultOk, head->setActive(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    EXPECT_EQ(0.0f, Left().back());
    ASSERT_EQ(kResultOk, head->setActive(true));
    m_Capture.samples.clear();
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    EXPECT_GT(Left().back(), 0.1f);
}
} // namespace AudioKitTests
