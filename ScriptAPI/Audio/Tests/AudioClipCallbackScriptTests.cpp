// Clips fed by script code: the engine's sample requests and position moves reach the clip's reader
// and position callbacks through the audio class table's invokers (in parts of the clip buffer's
// length), nothing happens without callbacks, and an exception a callback lets escape is logged
// while the request is answered with silence and the next one is heard again.
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioClipScriptCallbacks.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/ScriptSampleBuffers.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Audio/AudioSource.h"

#include <cstring>
#include <vector>

namespace AudioClipCallbackScriptTests
{
using ScriptRuntime::Ref;
using ScriptClip = QuarnEngine::AudioClip;

// Drives one AudioClip through ReadClipSamplesFromScript and SetClipPositionFromScript, the calls
// by which the engine asks script code for samples or tells it of a new position. SetUp starts an
// audio manager over default kit settings, allocates its script sample buffers and makes a clip
// with its script wrapper. A test puts lambdas in the wrapper's callback fields and then makes
// requests on the native clip, so what is set on m_Script is heard through m_Clip. Read stands
// between the tests and the request call, checking its result and handing back the samples.
class AudioClipCallbackScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioClipCallbackScript() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousKit = AudioKit::GetSettings();
        // Set before the manager wakes, so that the sound system starts from default settings and
        // not from those another test left.
        AudioKit::SetSettings(AudioKit::AudioKitSettings{});
        m_Manager = Object::Produce<AudioManager>();
        m_Manager->Reset();
        SetManagerInContext(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        m_Manager->GetScriptSampleBuffers().Allocate();
        // The split into 4096 and 904 samples that the reader test expects rests on this length.
        ASSERT_EQ(m_Manager->GetScriptSampleBuffers().GetClipBufferLength(), ScriptSampleBuffers::kClipBufferLength);
        m_Clip = Object::Produce<AudioClip>();
        Keep(m_Clip);
        m_Script = WrapperOf<ScriptClip>(m_Clip);
        ASSERT_TRUE(m_Script);
        // The tests check the exact number of log entries, so what the set-up logged is dropped
        // here.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The reference is let go before the fixture tears down what stands behind it.
        m_Script = nullptr;
        ScriptAPIFixture::TearDown();
        DestroySingleObject(m_Manager);
        // Emptied after the destruction, so that a later lookup by slot does not find the dead
        // manager.
        SetManagerInContext(kAudioManagerSlot, nullptr);
        AudioKit::SetSettings(m_PreviousKit);
    }
    // Reads count samples; the samples answered.
    std::vector<float> Read(int32_t count, bool expectComplete = true)
    {
        // Filled with -1, which neither silence nor the readers below produce, so a sample the
        // request leaves unwritten makes the comparison fail.
        std::vector<float> out(static_cast<size_t>(count), -1.0f);
        EXPECT_EQ(ReadClipSamplesFromScript(*m_Clip, m_Manager->GetScriptSampleBuffers(), out.data(), count),
                  expectComplete);
        return out;
    }

    AudioManager* m_Manager = nullptr;
    AudioClip* m_Clip = nullptr;
    Ref<ScriptClip> m_Script;
    AudioKit::AudioKitSettings m_PreviousKit;
};

TEST_F(AudioClipCallbackScript, TheReaderFillsTheEnginesArrayAndThePositionCallbackHearsThePosition)
{
    // Without callbacks: silence, and nothing runs.
    EXPECT_EQ(Read(8), std::vector<float>(8, 0.0f));
    EXPECT_TRUE(SetClipPositionFromScript(*m_Clip, 10));

    std::vector<int32_t> lengths;
    // Counts on across calls: the second part starts at 4096, so a lost, repeated or swapped part
    // breaks the check that sample i holds i.
    float next = 0.0f;
    m_Script->m_PCMReaderCallback = ScriptClip::PCMReaderCallback::FromLambda([&](Ref<System::Array<float>> data) {
        lengths.push_back(data->Length());
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] = next++;
    });
    std::vector<int32_t> positions;
    m_Script->m_PCMSetPositionCallback =
        ScriptClip::PCMSetPositionCallback::FromLambda([&](int32_t position) { positions.push_back(position); });

    // 5000 samples are one full part of 4096 and a rest of 904, and the reader's last array is as
    // long as the rest, not as the buffer.
    const std::vector<float> samples = Read(5000);
    EXPECT_EQ(lengths, (std::vector<int32_t>{4096, 904})) << "in parts of the clip buffer";
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], static_cast<float>(i)) << i;
    EXPECT_TRUE(SetClipPositionFromScript(*m_Clip, 44100));
    EXPECT_TRUE(SetClipPositionFromScript(*m_Clip, 0));
    EXPECT_EQ(positions, (std::vector<int32_t>{44100, 0}));
    // The shorter last part must not leave the buffer shortened for later requests.
    EXPECT_EQ(m_Manager->GetScriptSampleBuffers().GetClipBufferLength(), ScriptSampleBuffers::kClipBufferLength);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(AudioClipCallbackScript, AnEscapingExceptionIsLoggedTheRequestIsSilentAndTheNextIsHeard)
{
    bool fail = true;
    // The 0.5 is written before the exception is raised, so the zeros expected below show that
    // samples written by a failing reader are dropped too.
    m_Script->m_PCMReaderCallback = ScriptClip::PCMReaderCallback::FromLambda([&](Ref<System::Array<float>> data) {
        (*data)[0] = 0.5f;
        if (fail)
            ScriptRuntime::RaiseNew<System::InvalidOperationException>("reader failed");
    });
    m_Script->m_PCMSetPositionCallback = ScriptClip::PCMSetPositionCallback::FromLambda(
        [](int32_t) { ScriptRuntime::RaiseNew<System::InvalidOperationException>("position failed"); });

    EXPECT_EQ(Read(4, false), std::vector<float>(4, 0.0f));
    EXPECT_FALSE(SetClipPositionFromScript(*m_Clip, 7));
    // One entry for each of the two failing callbacks, in the order of the calls.
    ASSERT_EQ(m_Log.GetEntries().size(), 2u);
    EXPECT_NE(std::strstr(m_Log.GetEntries()[0].message.c_str(), "reader failed"), nullptr);
    EXPECT_EQ(m_Log.GetEntries()[0].instanceID, m_Clip->GetInstanceID()) << "the clip is the context";
    EXPECT_NE(std::strstr(m_Log.GetEntries()[1].message.c_str(), "position failed"), nullptr);

    fail = false;
    // The reader writes index 0 alone, so the second sample stays zero.
    EXPECT_EQ(Read(2), (std::vector<float>{0.5f, 0.0f})) << "the audio goes on";
    EXPECT_EQ(m_Log.GetEntries().size(), 2u);
}
} // namespace AudioClipCallbackScriptTests
