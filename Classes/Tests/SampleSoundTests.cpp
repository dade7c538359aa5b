// The sample's sounds in process, end to end in a child process: the player on the sample data, its kit
// set up as "-frames" and "-audio-wav" set it (stepped, the WAV-file output), loads the boot scene with
// the audio controller and the menu scene with its listener; the test then plays every sound id the data
// builder makes, each in a frame of its own and far enough apart not to overlap, and one more at a time
// of the DSP clock, under frames of 0.02 s whose host clock it moves as the shell does. The file then
// holds each play of the controller's play log from the block of its frame on (the DSP-time play from
// its sample on), and silence before the first play, between the sounds and after the last one ends.
#include "Classes/PlayerAudio.h"
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "ScriptAPI/Audio/AudioSettings.h"
#include "Tools/PlayerDataBuilder/SampleSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SampleSoundTests
{
using namespace PlayerStartupTests;
using OstrevanAudio::AudioController;

constexpr double kFramePeriod = 0.02;
constexpr int64_t kSamplesPerFrame = 960; // 0.02 s at 48000 Hz
constexpr int64_t kBlock = 1024;
// Frames between two plays: longer than the longest sound (0.8 s) and a block.
constexpr int kPlayGap = 45;

std::string g_Sound;

// The left channel of the file's interleaved 16-bit stereo samples, or empty.
std::vector<int16_t> ReadLeftChannel(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left;
    for (size_t at = 44; at + 4 <= bytes.size(); at += 4)
    {
        int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + at, 2);
        left.push_back(sample);
    }
    return left;
}

// The first sample at or after `from` that is not 0, or the length.
int64_t FirstSound(const std::vector<int16_t>& left, int64_t from)
{
    for (int64_t i = std::max<int64_t>(from, 0); i < static_cast<int64_t>(left.size()); ++i)
        if (left[static_cast<size_t>(i)] != 0)
            return i;
    return static_cast<int64_t>(left.size());
}

bool SilentBetween(const std::vector<int16_t>& left, int64_t from, int64_t to)
{
    return FirstSound(left, from) >= std::min<int64_t>(to, static_cast<int64_t>(left.size()));
}

struct Play
{
    std::string id;
    int64_t frame = 0;     // the frame after which the test played it
    int64_t dspSample = -1; // a DSP-time play's sample
};

void PlayTheSoundsAndExit()
{
    LogCapture log;
    LoadFirstScene();
    int64_t frames = 0;
    SteppedFrames player(kFramePeriod,
                         [&frames]
                         {
                             ++frames;
                             if (GetPreloadManager().HasPendingOperations())
                                 GetPreloadManager().WaitForAllAsyncOperationsToComplete();
                             AdvancePlayerAudioClock(frames, kFramePeriod);
                         });
    auto frame = [&player] { player.Step(); };
    // The boot scene's services, then the menu scene with the listener on its main camera.
    for (int i = 0; i < 200 && FindGameObjectNamed("Main Camera") == nullptr; ++i)
        frame();
    for (int i = 0; i < 5; ++i)
        frame();
    if (FindGameObjectNamed("Main Camera") == nullptr || !AudioController::get_ExistingInstance())
        FinishRun(2, "no menu scene with its camera, or no audio controller");
    if (!AudioController::clockFollowsDspTime)
        FinishRun(3, "the controller's clock does not follow the DSP clock in a stepped run");

    std::vector<Play> plays;
    for (const SampleSounds::SoundSpec& sound : SampleSounds::Sounds())
    {
        if (!AudioController::Play(System::String::FromUtf8(sound.id)))
            FinishRun(4, "a sound of the sample's data did not play");
        plays.push_back({sound.id, frames});
        for (int i = 0; i < kPlayGap; ++i)
            frame();
    }
    // One more, scheduled on the DSP clock half a second ahead, at a whole sample.
    const double now = QuarnEngine::AudioSettings::get_dspTime();
    const int64_t at = static_cast<int64_t>(std::llround(now * 48000.0)) + 24000;
    const char* const scheduled = SampleSounds::Sounds().front().id;
    if (!AudioController::PlayAtDspTime(System::String::FromUtf8(scheduled), static_cast<double>(at) / 48000.0,
                                        ScriptRuntime::Ref<QuarnEngine::Transform>(), QuarnEngine::Vector3{}, 1.0f, 0.0f))
        FinishRun(5, "the DSP-time play did not play");
    plays.push_back({scheduled, frames, at});
    for (int i = 0; i < 2 * kPlayGap; ++i)
        frame();
    const std::vector<AudioController::PlayRecord> playLog = AudioController::PlayLog();
    if (!FinishPlayerAudioFile(g_Sound))
        FinishRun(6, "the sound file was not written");

    // Every play the controller logged is one of the test's, in order.
    if (playLog.size() != plays.size())
    {
        fprintf(stderr, "%zu plays logged, %zu made\n", playLog.size(), plays.size());
        FinishRun(7, "the play log does not hold the test's plays");
    }
    const std::vector<int16_t> left = ReadLeftChannel(g_Sound);
    const int64_t length = static_cast<int64_t>(left.size());
    if (length != (frames * kSamplesPerFrame + kBlock - 1) / kBlock * kBlock)
        FinishRun(8, "the file does not cover every frame up to whole blocks");
    int64_t quietFrom = 0;
    for (size_t i = 0; i < plays.size(); ++i)
    {
        const Play& play = plays[i];
        if (playLog[i].entryID != play.id ||
            (i > 0 && playLog[i].frame - playLog[i - 1].frame != play.frame - plays[i - 1].frame))
            FinishRun(9, "the play log names another id or frame");
        const int64_t frameSample = play.frame * kSamplesPerFrame;
        const int64_t start = FirstSound(left, quietFrom);
        fprintf(stderr, "%s after frame %lld: sound from sample %lld (frame's %lld)\n", play.id.c_str(),
                static_cast<long long>(play.frame), static_cast<long long>(start), static_cast<long long>(frameSample));
        // A sound's first samples (its attack from 0) may round to 0.
        if (play.dspSample >= 0)
        {
            if (start < play.dspSample || start > play.dspSample + 4)
                FinishRun(10, "the DSP-time play does not start at its sample");
        }
        else if (const int64_t block = start / kBlock * kBlock;
                 block <= frameSample - kBlock || block > frameSample || start - block > 4)
            FinishRun(11, "a play does not start at the block its frame mixes next");
        const SampleSounds::SoundSpec* spec = nullptr;
        for (const SampleSounds::SoundSpec& sound : SampleSounds::Sounds())
            if (play.id == sound.id)
                spec = &sound;
        const int64_t end = start + static_cast<int64_t>(std::lround(spec->seconds * 48000.0f));
        int loudest = 0;
        for (int64_t s = start; s < std::min(end, length); ++s)
            loudest = std::max(loudest, std::abs(static_cast<int>(left[static_cast<size_t>(s)])));
        // The centre pan gives each channel 0.71 of a sound, and the short ones decay during their attack.
        if (loudest < static_cast<int>(spec->level * 32767.0f * 0.25f) || loudest >= 32767)
            FinishRun(12, "a sound is far quieter than it was made, or at full scale");
        // The decoded stream's tail may run a little past the sound's length.
        quietFrom = end + kBlock;
        const int64_t next = i + 1 < plays.size()
                                 ? (plays[i + 1].dspSample >= 0 ? plays[i + 1].dspSample
                                                                : plays[i + 1].frame * kSamplesPerFrame - kBlock)
                                 : length;
        if (!SilentBetween(left, quietFrom, next))
            FinishRun(13, "sound between two plays, or after the last one ended");
    }
    if (!SilentBetween(left, 0, plays.front().frame * kSamplesPerFrame - kBlock))
        FinishRun(14, "sound before the first play");
    FinishRunOnLoggedErrors(log, 15, true);
    FinishRun(0);
}

// Child process: the sample data, the player's options, then the player with the test's first scene.
[[noreturn]] void RunThePlayerAndExit()
{
    NameRun("sample sounds");
    g_Sound = MakeRunFolder() + "/sound.wav";
    // The player's own option reading: stepped frames and the WAV-file output.
    RunPlayerUntilTheTestEnds({.options = {"-nographics", "-frames", "100000", "-audio-wav", g_Sound},
                               .loadFirstScene = &PlayTheSoundsAndExit});
}

TEST(SampleSounds, EveryPlayOfTheSampleDataStartsInTheSteppedFileAtItsFramesBlockWithSilenceAround)
{
    EXPECT_EXIT(RunThePlayerAndExit(), testing::ExitedWithCode(0), "");
}
} // namespace SampleSoundTests
