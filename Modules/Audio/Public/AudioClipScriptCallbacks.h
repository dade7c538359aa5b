#pragma once
// The engine's side of clips whose samples come from script code: a request for samples and a move
// of the read position go to the clip's script methods "InvokePCMReaderCallback_Internal" and
// "InvokePCMSetPositionCallback_Internal" through the audio class table's invokers. An exception the
// script lets escape is logged with the clip as context and the request is answered with silence, so
// the sound goes on.
//
// Threads: main thread.
#include <cstdint>

class AudioClip;
class ScriptSampleBuffers;

// Fills out with count samples from the clip's script reader, handed over in parts of at most the
// clip buffer's length. A part whose script call threw is silent; so is everything for a clip
// without a script object or without the buffer. True when every part was read.
bool ReadClipSamplesFromScript(AudioClip& clip, ScriptSampleBuffers& buffers, float* out, int32_t count);
// Tells the clip's script the new sample position; false when the script threw.
bool SetClipPositionFromScript(AudioClip& clip, int32_t position);
