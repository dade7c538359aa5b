/*
 * Builds the files, clips and requests that the sound tests run on. SetUp writes one resource file
 * with generated banks and remembers their regions; the region helpers vary these to get input
 * that fails or takes another route. A test calls Start first, since the sound manager and the kit
 * are reached through the started manager, then makes clips and drives a load with WaitForLoad.
 * The fixture keeps the clips it makes and destroys them before the audio manager is torn down.
 */
#include "Modules/Audio/Tests/SoundTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cmath>
#include <thread>

namespace AudioTests
{
namespace
{
// A sine at a peak of 8000, well inside the 16-bit range, so the cast cannot overflow; it cuts the
// fraction off. At 220 Hz, sample 50 is close to the first crest and becomes 7999.
std::vector<int16_t> Tone(uint32_t frames, float frequency)
{
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(8000.0f * std::sin(6.2831853f * frequency * static_cast<float>(i) / 44100.0f));
    return samples;
}

// Sub-sound i is a tone of 220 × (i + 1) Hz, so bank A holds 220 and 440 Hz. The literals 4410, 1
// and 44100 have to agree with kFrames, kChannels and kRate, which MakeClip writes into the clips.
std::vector<uint8_t> Bank(int subsounds)
{
    AudioKit::SoundBankWriter writer;
    for (int i = 0; i < subsounds; ++i)
    {
        const std::vector<int16_t> tone = Tone(4410, 220.0f * static_cast<float>(i + 1));
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, 44100, tone.data(), static_cast<uint32_t>(tone.size()));
    }
    return writer.Write();
}
} // namespace

// Lists direct children only, in tree order; a node without children gives an empty list.
std::vector<std::string> FieldsOf(const TypeTreeIterator& node)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const char* text)
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind(text, 0) == 0)
            found.push_back(call);
    return found;
}

void SoundTest::SetUp()
{
    AudioManagerTest::SetUp();
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    m_Folder = std::make_unique<ScopedTestFolder>("quarn-sounds");
    ASSERT_FALSE(m_Folder->Path().empty());
    std::vector<uint8_t> file(kLeading, 0x5A);
    const std::vector<uint8_t> a = Bank(2);
    const std::vector<uint8_t> b = Bank(1);
    m_BankA.m_Source = (*m_Folder / "sounds.resource").c_str();
    // The offset is taken before the bank is appended, so A starts at 40 and B at 40 plus the size
    // of A.
    m_BankA.m_Offset = file.size();
    m_BankA.m_Size = a.size();
    file.insert(file.end(), a.begin(), a.end());
    m_BankB.m_Source = m_BankA.m_Source;
    m_BankB.m_Offset = file.size();
    m_BankB.m_Size = b.size();
    file.insert(file.end(), b.begin(), b.end());
    m_ResourcePath = m_BankA.m_Source.c_str();
    ASSERT_TRUE(WriteBytesToFile(m_ResourcePath, file));
}

// The audio side goes down while the read manager still exists, since sounds may have reads under
// way. The folder goes last, after the reader that may have its file open.
void SoundTest::TearDown()
{
    for (AudioClip* clip : m_Clips)
        DestroySingleObject(clip);
    m_Clips.clear();
    AudioManagerTest::TearDown();
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    m_Folder.reset();
}

AudioManager& SoundTest::Start(AudioKit::AudioKitSettings settings)
{
    // Set on the function's own copy, and overrides whatever the caller passed.
    settings.recordChannelCalls = true;
    AudioManager& manager = StartManager(settings);
    EXPECT_NE(manager.GetSoundManager(), nullptr);
    return manager;
}

StreamedResource SoundTest::NotABank() const
{
    StreamedResource resource = m_BankA;
    resource.m_Offset = 0;
    resource.m_Size = kLeading;
    return resource;
}

// Keeps bank A's offset and size, so only the absent file can make the read fail.
StreamedResource SoundTest::Missing() const
{
    StreamedResource resource = m_BankA;
    resource.m_Source = (*m_Folder / "missing.resource").c_str();
    return resource;
}

// As long as a bank's sub-sound and at the same rate, so the facts MakeClip sets hold for it too.
StreamedResource SoundTest::PlainOgg()
{
    std::vector<float> frames(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i)
        frames[i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
    const std::vector<uint8_t> ogg = AudioKit::EncodeOggVorbis(frames.data(), kFrames, 1, kRate);
    StreamedResource resource;
    resource.m_Source = (*m_Folder / "plain.ogg").c_str();
    resource.m_Size = ogg.size();
    EXPECT_TRUE(WriteBytesToFile(resource.m_Source.c_str(), ogg));
    return resource;
}

// Only describes the sound and loads nothing. The reference stays valid until TearDown. The length
// is 4410 / 44100 = 0.1 s.
AudioClip& SoundTest::MakeClip(const StreamedResource& resource, int32_t loadType, int32_t subsound)
{
    AudioClip* clip = Object::Produce<AudioClip>();
    clip->SetResource(resource);
    clip->SetLoadType(loadType);
    clip->SetSubsoundIndex(subsound);
    clip->SetChannels(static_cast<int32_t>(kChannels));
    clip->SetFrequency(static_cast<int32_t>(kRate));
    clip->SetBitsPerSample(16);
    clip->SetLength(static_cast<float>(kFrames) / static_cast<float>(kRate));
    m_Clips.push_back(clip);
    return *clip;
}

// Matches the whole message, not a part of it, and returns a copy that survives a later clearing
// of the log.
std::optional<CapturedLogEntry> SoundTest::Entry(const std::string& message) const
{
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (message == entry.message.c_str())
            return entry;
    return std::nullopt;
}

SoundHandle SoundTest::StartAndRequest(const StreamedResource& resource, uint32_t mode, AudioClip*& clip)
{
    Start();
    // Cleared after the start, so that only messages from the request onwards are found.
    m_Log.Clear();
    clip = &MakeClip(resource);
    return Sounds().GetHandle(resource, 0, mode, 0, clip, false);
}

void SoundTest::WaitForLoad(const SoundHandle& handle)
{
    TestWatchdog watchdog("waiting for a sound's load to end");
    for (;;)
    {
        // Fetched anew on each pass, because an update may dispose a failed sound and leave the
        // handle null. A null handle therefore counts as ended, and callers check the outcome
        // themselves.
        SoundHandle::Instance* instance = handle.GetInstance();
        if (instance == nullptr)
            return;
        const SoundHandle::LoadState state = instance->GetLoadState();
        if (state == SoundHandle::kLoadStateLoaded || state == SoundHandle::kLoadStateFailed)
            return;
        Sounds().Update();
        Kit().update();
        std::this_thread::yield();
    }
}
} // namespace AudioTests
