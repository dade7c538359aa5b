/*
 * Sets up the audio kit for a run, moves its sample clock along with the frames, and closes the
 * WAV file at the end. The settings must be in place before the kit's system starts. The count of
 * samples handed to the clock lives in the player run: configuring zeroes it, each stepped frame
 * raises it, and finishing uses it to complete the last block.
 */
#include "Classes/PlayerAudio.h"

#include "Classes/FrameDriver/PlayerFrameOptions.h"
#include "Classes/PlayerRun.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace PlayerAudioCpp
{
constexpr size_t kWavHeaderSize = 44;

// Reads a little-endian number of up to four bytes, starting from the highest: 80 BB 00 00 gives
// 0xBB80 = 48000.
uint32_t ReadLE(const unsigned char* at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// Null without a manager or with a buffer size of zero. A caller that gets a system can therefore
// divide by the buffer size.
AudioKit::System* ActiveSystem()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr && manager->GetDSPBufferSize() > 0 ? manager->GetFMODSystem() : nullptr;
}
} // namespace PlayerAudioCpp

void ConfigurePlayerAudio()
{
    AudioKit::AudioKitSettings settings = AudioKit::GetSettings();
    settings.clock = HasARGV("frames") ? AudioKit::AudioKitClock::Stepped : AudioKit::AudioKitClock::RealTime;
    // A stepped frame waits for its blocks anyway: mixed on the main thread they cost no thread switch.
    settings.steppedMixThread = AudioKit::AudioKitMixThread::Caller;
    // The null output and empty path are set first, so a missing or refused file leaves them
    // standing.
    settings.automaticOutput = AudioKit::AudioKitOutput::Null;
    settings.wavPath[0] = '\0';
    if (HasARGV("audio-wav"))
    {
        const std::string path = GetFirstValueForARGV("audio-wav").c_str();
        if (CheckAudioFilePath(path) == AudioFileProblem::None)
        {
            settings.automaticOutput = AudioKit::AudioKitOutput::WavFile;
            // Only a run that ends after its frames keeps it (FinishPlayerAudioFile).
            settings.wavKeptOnRequest = true;
            std::snprintf(settings.wavPath, sizeof(settings.wavPath), "%s", path.c_str());
        }
    }
    AudioKit::SetSettings(settings);
    GetPlayerRun().audioSamplesAdvanced = 0;
    OstrevanAudio::AudioController::clockFollowsDspTime = settings.clock == AudioKit::AudioKitClock::Stepped;
}

void AdvancePlayerAudioClock(int64_t frame, double period)
{
    using namespace PlayerAudioCpp;
    uint64_t& advanced = GetPlayerRun().audioSamplesAdvanced;
    AudioKit::System* system = ActiveSystem();
    const int32_t rate = system != nullptr ? GetAudioManager()->GetOutputSampleRate() : 0;
    if (rate <= 0 || AudioKit::GetSettings().clock != AudioKit::AudioKitClock::Stepped)
        return;
    // The target is computed from the frame number, not added up per frame, so rounding does not
    // build up. At 44100 Hz and 1/144 s a frame is 306.25 samples: frame 1 stands at 306 and frame
    // 4 at 1225, not 4 x 306 = 1224.
    const uint64_t target = static_cast<uint64_t>(std::llround(static_cast<double>(frame) * period * rate));
    // The clock only moves forward; without this test the unsigned difference would wrap.
    if (target > advanced)
    {
        system->advanceClock(target - advanced);
        advanced = target;
    }
}

bool FinishPlayerAudioFile(const std::string& path)
{
    using namespace PlayerAudioCpp;
    AudioManager* manager = GetAudioManager();
    AudioKit::System* system = ActiveSystem();
    // Data without an audio manager (or with audio disabled) starts no kit: nothing writes the file.
    QUARN_FAIL_RETURN_IF(system == nullptr, false,
                         Format("The audio output file \"%s\" was not written: no audio system ran", path.c_str()).c_str());
    uint64_t& advanced = GetPlayerRun().audioSamplesAdvanced;
    const uint64_t block = static_cast<uint64_t>(manager->GetDSPBufferSize());
    if (AudioKit::GetSettings().clock == AudioKit::AudioKitClock::Stepped && advanced % block != 0)
    {
        // Fills up the block already begun: with blocks of 1024 and 2500 samples advanced, 452 are
        // in the last block, so 572 more reach 3072. The update then mixes it.
        const uint64_t rest = block - advanced % block;
        system->advanceClock(rest);
        advanced += rest;
        system->update();
    }
    // The file's identity is noted before the shutdown. If device and inode are unchanged
    // afterwards, the path still holds the earlier file and the result is false.
    struct stat earlier = {};
    const bool hadEarlier = stat(path.c_str(), &earlier) == 0;
    // The request to keep the file must come before the shutdown that finishes it.
    system->keepOutputFile();
    manager->ShutdownAudioSystem();
    // Only a complete file is renamed into its place: a failed write (which the kit logged) leaves an
    // earlier file as it was, the same file.
    struct stat written = {};
    if (stat(path.c_str(), &written) != 0 ||
        (hadEarlier && written.st_dev == earlier.st_dev && written.st_ino == earlier.st_ino))
        return false;
    unsigned char header[kWavHeaderSize] = {};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)) || std::memcmp(header, "RIFF", 4) != 0)
        return false;
    // These are the field offsets of a plain 44-byte WAV header: channels at 22, rate at 24, data
    // size at 40.
    const uint32_t channels = ReadLE(header + 22, 2);
    const uint32_t rate = ReadLE(header + 24, 4);
    const uint32_t dataBytes = ReadLE(header + 40, 4);
    // Counts samples per channel at two bytes each: 192000 bytes in stereo are 48000. Zero
    // channels would otherwise divide by zero.
    const uint32_t samples = channels > 0 ? dataBytes / (2 * channels) : 0;
    std::printf("Audio: wrote %s (%u samples, %u Hz, %u channels)\n", path.c_str(), samples, rate, channels);
    return true;
}
