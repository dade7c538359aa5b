#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include "Runtime/Threads/Thread.h"
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <chrono>

namespace AudioKitTests
{
using namespace AudioKit;

namespace
{
Result CaptureInit(OutputState* state, int32_t, uint32_t, int32_t*, int32_t outputChannels, int32_t* format, int32_t, int32_t,
                   void*)
{
    static_cast<Capture*>(state->plugindata)->channels = outputChannels;
    *format = kSoundFormatPCMFloat;
    return kResultOk;
}
Result CaptureWrite(OutputState* state, const float* buffer, uint32_t length, int32_t channels)
{
    auto* capture = static_cast<Capture*>(state->plugindata);
    capture->samples.insert(capture->samples.end(), buffer, buffer + static_cast<size_t>(length) * channels);
    return kResultOk;
}
} // namespace

void KitFixture::SetUp()
{
    SetSettings(AudioKitSettings{});
}

void KitFixture::TearDown()
{
    if (m_System != nullptr)
    {
        EXPECT_EQ(kResultOk, m_System->release());
    }
    m_System = nullptr;
    SetSettings(AudioKitSettings{});
}

void KitFixture::Start(uint32_t blockLength, int32_t softwareChannels, AudioKitSettings settings)
{
    m_BlockLength = blockLength;
    settings.clock = AudioKitClock::Stepped;
    SetSettings(settings);
    ASSERT_EQ(kResultOk, System_Create(&m_System));
    OutputDescription description;
    description.name = "Capture";
    description.init = &CaptureInit;
    description.write = &CaptureWrite;
    uint32_t handle = 0;
    ASSERT_EQ(kResultOk, m_System->registerOutput(&description, &handle));
    ASSERT_EQ(kResultOk, m_System->setOutputByPlugin(handle));
    ASSERT_EQ(kResultOk, m_System->setDSPBufferSize(blockLength, 4));
    ASSERT_EQ(kResultOk, m_System->setSoftwareChannels(softwareChannels));
    // The plug-in's state carries the capture.
    m_System->m_Impl->plugins[handle].state.plugindata = &m_Capture;
    ASSERT_EQ(kResultOk, m_System->init(32, 0, nullptr));
}

Sound* KitFixture::FloatClip(const std::vector<float>& frames, int32_t rate, int32_t channels, uint32_t mode)
{
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.length = static_cast<uint32_t>(frames.size() * sizeof(float));
    info.numchannels = channels;
    info.defaultfrequency = rate;
    info.format = kSoundFormatPCMFloat;
    Sound* sound = nullptr;
    EXPECT_EQ(kResultOk, m_System->createSound(reinterpret_cast<const char*>(frames.data()),
                                               mode | kModeOpenMemory | kModeOpenRaw | kModeCreateSample, &info, &sound));
    return sound;
}

Channel* KitFixture::Play(Sound* sound)
{
    Channel* channel = nullptr;
    EXPECT_EQ(kResultOk, m_System->playSound(kChannelFree, sound, true, &channel));
    return channel;
}

std::vector<float> KitFixture::Left() const
{
    std::vector<float> left;
    for (size_t i = 0; i < m_Capture.samples.size(); i += static_cast<size_t>(m_Capture.channels))
        left.push_back(m_Capture.samples[i]);
    return left;
}

std::vector<float> Ramp(size_t frames, float scale)
{
    std::vector<float> ramp(frames);
    for (size_t i = 0; i < frames; ++i)
        ramp[i] = static_cast<float>(i + 1) * scale;
    return ramp;
}

int32_t WaitForOpen(Sound* sound)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int32_t state = kOpenStateLoading;
    while (sound->getOpenState(&state, nullptr, nullptr, nullptr) == kResultOk && state == kOpenStateLoading &&
           std::chrono::steady_clock::now() < deadline)
        Thread::Sleep(0.001);
    return state;
}
} // namespace AudioKitTests
