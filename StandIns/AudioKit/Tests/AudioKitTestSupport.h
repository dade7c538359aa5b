#pragma once
// Helpers of the audio kit's tests: a system in stepped mode with a capturing output plug-in, PCM
// clips made in memory, and a bounded wait for the loader thread.
#include "StandIns/AudioKit/AudioKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace AudioKitTests
{
// Every mixed block, as the output plug-in received it.
struct Capture
{
    std::vector<float> samples;
    int32_t channels = 0;
};

class KitFixture : public testing::Test
{
protected:
    // A stepped system on the capturing plug-in output: 48000 Hz, stereo, blocks of `blockLength`.
    void SetUp() override;
    void TearDown() override;
    void Start(uint32_t blockLength = 256, int32_t softwareChannels = 64, AudioKit::AudioKitSettings settings = {});

    // A mono (or interleaved multi-channel) float clip played from memory at `rate`.
    AudioKit::Sound* FloatClip(const std::vector<float>& frames, int32_t rate = 48000, int32_t channels = 1,
                               uint32_t mode = AudioKit::kModeLoopOff);
    // The channel of a paused play, then unpaused (so that setters made in between apply first).
    AudioKit::Channel* Play(AudioKit::Sound* sound);
    std::vector<float> Left() const;

    AudioKit::System* m_System = nullptr;
    Capture m_Capture;
    uint32_t m_BlockLength = 256;
};

// A ramp of distinct values, so that a shifted or skipped frame shows.
std::vector<float> Ramp(size_t frames, float scale = 1.0f / 4096.0f);
// Polls the sound's open state until it leaves "loading" (bounded; a hang fails).
int32_t WaitForOpen(AudioKit::Sound* sound);
} // namespace AudioKitTests
