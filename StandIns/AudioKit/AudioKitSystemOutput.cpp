// The system's output: the device or the output file it opens at init, the blocks the mixer writes to
// it, and its close (the file's header completed, or the file removed when it is not kept).
#include "StandIns/AudioKit/AudioKitInternal.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AudioKit
{
namespace
{
// Sixteen of the default blocks (1,024 frames of 2 channels) a write to the file.
constexpr size_t kWavFileBufferBytes = 64 * 1024;

// 1.5 x 2^23: adding it leaves a float of magnitude below 2^22 rounded to an integer by the
// processor's rounding mode, as lrint rounds, without a library call a sample.
constexpr float kRoundingBias = 12582912.0f;

// A sample as 16-bit PCM: clamped to [-1, 1], scaled by 32767 and rounded to nearest (ties to even);
// NaN gives 0, as lrint's out-of-range result cut to 16 bits does.
int16_t PcmSample(float v)
{
    v = std::min(std::max(v, -1.0f), 1.0f);
    v = v == v ? v : 0.0f;
    const float scaled = v * 32767.0f;
    return static_cast<int16_t>(static_cast<int32_t>((scaled + kRoundingBias) - kRoundingBias));
}

void WriteLE(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WavHeader(uint8_t header[44], uint32_t channels, uint32_t rate, uint64_t dataBytes)
{
    const uint32_t data = dataBytes > 0xffffffffull - 36 ? 0xffffffffu - 36 : static_cast<uint32_t>(dataBytes);
    std::memcpy(header, "RIFF", 4);
    WriteLE(header + 4, 36 + data, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    WriteLE(header + 16, 16, 4);
    WriteLE(header + 20, 1, 2); // PCM
    WriteLE(header + 22, channels, 2);
    WriteLE(header + 24, rate, 4);
    WriteLE(header + 28, rate * channels * 2, 4);
    WriteLE(header + 32, channels * 2, 2);
    WriteLE(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    WriteLE(header + 40, data, 4);
}
} // namespace

Result SystemImpl::OpenOutput()
{
    activePlugin = nullptr;
    wavFailed = false;
    wavKept = !settings.wavKeptOnRequest;
    wavFailureReported = false;
    wavDataBytes = 0;
    if (output == kOutputTypePlugin)
    {
        activeOutput = kOutputTypePlugin;
        activePlugin = &plugins[pluginHandle];
        if (activePlugin->description.init != nullptr)
        {
            int32_t rate = sampleRate, format = kSoundFormatPCMFloat;
            Result r = activePlugin->description.init(&activePlugin->state, driver, 0, &rate, activeChannels, &format,
                                                      static_cast<int32_t>(dspBufferLength), dspNumBuffers, nullptr);
            if (r != kResultOk)
                return kResultOutputInit;
            if (format != kSoundFormatPCMFloat)
                return kResultOutputFormat;
        }
        return kResultOk;
    }
    const bool wav = output == kOutputTypeWavWriter ||
                     (output == kOutputTypeAutoDetect && settings.automaticOutput == AudioKitOutput::WavFile);
    activeOutput = wav ? kOutputTypeWavWriter : (output == kOutputTypeAutoDetect ? kOutputTypeAutoDetect : kOutputTypeNoSound);
    if (!wav)
        return kResultOk;
    wavPath = settings.wavPath;
    if (wavPath.empty())
        return kResultInvalidParam;
    wavTempPath = wavPath + ".part";
    wavFile = std::fopen(wavTempPath.c_str(), "wb");
    if (wavFile != nullptr)
    {
        wavFileBuffer.resize(kWavFileBufferBytes);
        std::setvbuf(wavFile, wavFileBuffer.data(), _IOFBF, wavFileBuffer.size());
    }
    uint8_t header[44];
    WavHeader(header, static_cast<uint32_t>(activeChannels), static_cast<uint32_t>(sampleRate), 0);
    if (wavFile == nullptr || std::fwrite(header, 1, sizeof(header), wavFile) != sizeof(header))
    {
        wavFailed = true;
        wavFailureText = Format("The audio output file \"%s\" could not be written: %s", wavTempPath.c_str(),
                                std::strerror(errno))
                             .c_str();
        ErrorString(wavFailureText.c_str());
        wavFailureReported = true;
    }
    return kResultOk;
}

// Mixer thread (or close): one block of the master's float output.
void SystemImpl::WriteOutput(const float* buffer, uint32_t frames)
{
    const uint32_t samples = frames * static_cast<uint32_t>(activeChannels);
    if (activePlugin != nullptr && activePlugin->description.write != nullptr)
        activePlugin->description.write(&activePlugin->state, buffer, frames, activeChannels);
    if (activeOutput != kOutputTypeWavWriter || wavFailed)
        return;
    // The file is little-endian: on such a host the samples' memory is the file's bytes.
    wavBlock.resize(samples);
    int16_t* pcm = wavBlock.data();
    for (uint32_t i = 0; i < samples; ++i)
        pcm[i] = PcmSample(buffer[i]);
    if constexpr (std::endian::native != std::endian::little)
        for (int16_t& sample : wavBlock)
            sample = static_cast<int16_t>((static_cast<uint16_t>(sample) >> 8) | (static_cast<uint16_t>(sample) << 8));
    const size_t byteCount = wavBlock.size() * sizeof(int16_t);
    // A block of no samples writes nothing: an empty vector's data() may be null, which fwrite must not get.
    if (byteCount != 0 && std::fwrite(wavBlock.data(), 1, byteCount, wavFile) != byteCount)
    {
        wavFailed = true;
        if (!wavFailureReported.exchange(true))
        {
            wavFailureText = Format("The audio output file \"%s\" could not be written: %s", wavTempPath.c_str(),
                                    std::strerror(errno))
                                 .c_str();
            wavFailurePending = true;
        }
        return;
    }
    wavDataBytes += byteCount;
}

void SystemImpl::CloseOutput()
{
    if (activePlugin != nullptr && activePlugin->description.close != nullptr)
        activePlugin->description.close(&activePlugin->state);
    activePlugin = nullptr;
    if (wavFile == nullptr)
        return;
    if (!wavKept)
    {
        std::fclose(wavFile);
        wavFile = nullptr;
        std::remove(wavTempPath.c_str());
        return;
    }
    bool ok = !wavFailed;
    if (ok)
    {
        uint8_t header[44];
        WavHeader(header, static_cast<uint32_t>(activeChannels), static_cast<uint32_t>(sampleRate), wavDataBytes);
        ok = std::fseek(wavFile, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof(header), wavFile) == sizeof(header);
    }
    ok = std::fclose(wavFile) == 0 && ok;
    wavFile = nullptr;
    if (ok && std::rename(wavTempPath.c_str(), wavPath.c_str()) != 0)
        ok = false;
    if (!ok)
    {
        if (!wavFailureReported.exchange(true))
            ErrorString(Format("The audio output file \"%s\" could not be written: %s", wavPath.c_str(),
                               std::strerror(errno))
                            .c_str());
        std::remove(wavTempPath.c_str());
    }
}
} // namespace AudioKit
