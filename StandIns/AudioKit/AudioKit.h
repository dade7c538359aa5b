#pragma once
// The audio kit stand-in: a software mixer of our own in place of the platform's audio kit (FMOD), shaped
// as the audio code calls it: the system, sounds (PCM and Ogg Vorbis, the sound bank), channels, channel
// groups, DSP units and 3D reverbs, mixed into a null, WAV-file or plug-in output in real time or in
// steps (AudioKitSettings). Left out: hardware voices, most built-in effects, recording inputs,
// geometry, tags, net streams and other codecs (they answer kResultFormat). Calls come from one
// thread; the kit's mixer and loader threads are its own (README.md beside this file). This header
// brings its types and constants (AudioKitTypes.h) and its objects (AudioKitObjects.h).
#include "StandIns/AudioKit/AudioKitObjects.h"
#include "StandIns/AudioKit/AudioKitTypes.h"
