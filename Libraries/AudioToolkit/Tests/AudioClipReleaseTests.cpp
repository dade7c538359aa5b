// A controller destroyed with releaseClipsOnDestroy set releases the audio data of its own variants'
// clips, and a controller beside it keeps its clips loaded.
#include "Libraries/AudioToolkit/Tests/AudioModelFixture.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Tests/TestFolders.h"

#include <fstream>
#include <memory>
#include <vector>

namespace AudioToolkitTests
{
// Brings up a real audio manager and async reading around the controller fixture, so that a clip's
// load state comes from data actually read from disk. LoadedClip makes and owns the clips, and
// EntryPlaying wraps one in a single-variant entry for a controller's category.
class AudioClipReleaseTest : public AudioModelTest
{
protected:
    void SetUp() override
    {
        AudioModelTest::SetUp();
        m_PreviousKit = AudioKit::GetSettings();
        // Default settings replace whatever was set before. The old ones are kept in m_PreviousKit
        // and go back in as the last step of TearDown.
        AudioKit::SetSettings(AudioKit::AudioKitSettings{});
        m_Manager = Object::Produce<AudioManager>();
        m_Manager->Reset();
        // The manager goes into its context slot before it awakes, so anything that looks it up
        // through the context from here on finds this one.
        SetManagerInContext(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        // The base fixture goes first, while the clips and the manager still exist. The clips
        // follow, then the manager they were loaded under.
        AudioModelTest::TearDown();
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        DestroySingleObject(m_Manager);
        SetManagerInContext(kAudioManagerSlot, nullptr);
        CleanupAsyncReadManager();
        AudioKit::SetSettings(m_PreviousKit);
    }
    // A loaded clip of a tenth of a second of silence in a sound bank file of its own, keeping no preloaded
    // data, so releasing it unloads only its audio data.
    AudioClip& LoadedClip(const char* fileName)
    {
        // 4410 frames at 44100 Hz make 0.1 s; at 16 bits and one channel that is 8820 bytes of
        // samples.
        const std::vector<int16_t> frames(4410, 0);
        AudioKit::SoundBankWriter writer;
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, 44100, frames.data(), static_cast<uint32_t>(frames.size()));
        const std::vector<uint8_t> bank = writer.Write();
        StreamedResource resource;
        resource.m_Source = (m_Folder / fileName).c_str();
        resource.m_Size = bank.size();
        // The stream is a temporary, closed at the end of this statement, so the whole bank is on
        // disk before the clip loads from it.
        std::ofstream(resource.m_Source.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        AudioClip* clip = Object::Produce<AudioClip>();
        clip->SetResource(resource);
        clip->SetChannels(1);
        clip->SetFrequency(44100);
        clip->SetBitsPerSample(16);
        clip->SetPreloadAudioData(false);
        clip->AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_TRUE(clip->LoadAudioData());
        // The fixture destroys the clip in TearDown; the returned reference is good until then.
        m_Clips.push_back(clip);
        return *clip;
    }
    Ref<SoundEntry> EntryPlaying(const char* id, AudioClip& clip)
    {
        Ref<AudioVariant> variant = ScriptRuntime::New<AudioVariant>();
        variant->clip = WrapperOf<QuarnEngine::AudioClip>(&clip);
        EXPECT_TRUE(variant->clip);
        return Entry(id, {variant});
    }

    const ScopedTestFolder m_Folder{"clip-release"};
    AudioManager* m_Manager = nullptr;
    std::vector<AudioClip*> m_Clips;
    AudioKit::AudioKitSettings m_PreviousKit;
};

TEST_F(AudioClipReleaseTest, ReleasingOnDestroyUnloadsOnlyTheDestroyedControllersClips)
{
    AudioClip& own = LoadedClip("own.resource");
    AudioClip& theirs = LoadedClip("theirs.resource");
    ASSERT_EQ(own.GetLoadState(), SoundHandle::kLoadStateLoaded);
    ASSERT_EQ(theirs.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // This controller carries the release flag and the supplementary one below does not. The two
    // hold different clips, so a release that reached too far would show on the second clip.
    Ref<AudioController> releasing =
        MakeController("releasing", {Category("effects", 1.0f, {EntryPlaying("own", own)})}, {.releaseClipsOnDestroy = true});
    Controller("keeping", {Category("effects", 1.0f, {EntryPlaying("theirs", theirs)})}, {.supplementary = true});

    DestroyController(releasing);
    EXPECT_EQ(own.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_EQ(theirs.GetLoadState(), SoundHandle::kLoadStateLoaded) << "another controller's clip";
}
} // namespace AudioToolkitTests
