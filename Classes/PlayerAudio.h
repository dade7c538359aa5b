#pragma once
// The run's sound in the headless player: the audio kit's settings from the command line, set before the
// engine starts (the audio manager's kit system takes them when the managers load), the kit's host sample
// clock in stepped runs, and the WAV file "-audio-wav <file>" writes, closed before the run's summary.
// With "-frames" the kit mixes in steps: after frame n its host clock stands at n frame periods of
// samples, and each frame's audio update mixes exactly the blocks then due, on the main thread (no
// hand-over to a mixer thread), so the sound depends on the frames alone; the audio toolkit's
// controller clock follows the DSP clock. Else the kit mixes in real time. Without "-audio-wav" it
// mixes into the null output. Threads: main thread.
#include <cstdint>
#include <string>

// Before the engine starts: stepped clocking with "-frames", else real time; the WAV-file output for an
// "-audio-wav" file CheckAudioFilePath takes (ReadPlayerFrameOptions refuses any other value and stops
// the player before its first frame). The kit writes under a temporary name beside the file and renames
// it into place only when FinishPlayerAudioFile keeps it: a run that ends without its frames (refused
// before the first, or a failed start-up) leaves whatever is at the path as it was.
void ConfigurePlayerAudio();

// In a stepped run, before frame n (counted from 1) runs: the kit's host clock moves on to
// n x period x the output rate samples, and the audio toolkit's clock follows the DSP clock. Nothing
// without an audio system.
void AdvancePlayerAudioClock(int64_t frame, double period);

// After the last frame, before the summary: the block the host clock began is mixed, the kit's system
// is shut down (the file gets its final header sizes and its name), and "Audio: wrote <file> (S
// samples, R Hz, C channels)" is printed. False when the file was not written completely (the kit
// logged one error naming it).
bool FinishPlayerAudioFile(const std::string& path);
