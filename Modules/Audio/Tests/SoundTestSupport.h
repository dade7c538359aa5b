#pragma once
// What the sound, channel and clip tests share: a started audio manager over the stepped kit (with
// its channel calls recorded), the file reader, a resource file beside the test's serialized files
// holding two sound banks after some leading bytes, clips made on those regions, and a bounded wait
// for a sound's load to end (the kit opens and the reader reads on threads of their own).
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Tests/TestFolders.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TypeTreeIterator;

namespace AudioTests
{
// Kit modes of the tests: software voices with loop and 3D, then the load type and the open.
constexpr uint32_t kBase = 0x52;
constexpr uint32_t kDecoded = kBase | SoundMode::kDecodedSample;
constexpr uint32_t kCompressed = kBase | SoundMode::kCompressed;
constexpr uint32_t kStreamed = kBase | SoundMode::kStream;
constexpr uint32_t kBackground = SoundMode::kNonBlocking;

inline std::string KitText(AudioKit::Result result)
{
    return (AudioKit::ErrorString)(result);
}

class SoundTest : public AudioManagerTest
{
protected:
    // The rate, length and channel count of every sub-sound the banks hold.
    static constexpr uint32_t kRate = 44100;
    static constexpr uint32_t kFrames = 4410;
    static constexpr uint32_t kChannels = 1;

    void SetUp() override;
    void TearDown() override;

    // Starts the manager (channel calls recorded) with the settings given.
    AudioManager& Start(AudioKit::AudioKitSettings settings = {});
    SoundManager& Sounds() { return *m_Manager->GetSoundManager(); }
    AudioKit::System& Kit() { return *m_Manager->GetFMODSystem(); }

    // The resource file: kLeading bytes, then bank A (two sub-sounds), then bank B (one).
    static constexpr uint32_t kLeading = 40;
    StreamedResource BankA() const { return m_BankA; }
    StreamedResource BankB() const { return m_BankB; }
    // A region of the file that holds no sound bank (the leading bytes).
    StreamedResource NotABank() const;
    // A region of a file that does not exist.
    StreamedResource Missing() const;
    // A region of a file holding only an Ogg Vorbis stream (not a bank).
    StreamedResource PlainOgg();
    const std::string& ResourcePath() const { return m_ResourcePath; }

    // A clip on the region with the load type given (and the facts of the banks' sub-sounds).
    AudioClip& MakeClip(const StreamedResource& resource, int32_t loadType = SampleClip::kDecompressOnLoad,
                        int32_t subsound = 0);
    // A fresh start, an empty log and a clip on the region asking for its sound in that mode.
    SoundHandle StartAndRequest(const StreamedResource& resource, uint32_t mode, AudioClip*& clip);
    // Runs the sound manager's and the kit's updates until the instance is loaded or failed.
    void WaitForLoad(const SoundHandle& handle);
    // The channel calls the kit recorded since the last take.
    std::vector<std::string> TakeCalls() { return Kit().takeChannelCallRecord(); }
    // The first entry of the test whose message is the text, if any.
    std::optional<CapturedLogEntry> Entry(const std::string& message) const;

    std::unique_ptr<ScopedTestFolder> m_Folder;
    std::string m_ResourcePath;
    StreamedResource m_BankA, m_BankB;
    std::vector<AudioClip*> m_Clips;
};

// The children of a type tree node, as "<name>:<type>".
std::vector<std::string> FieldsOf(const TypeTreeIterator& node);

// The calls of the record that start with the text.
std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const char* text);
} // namespace AudioTests
