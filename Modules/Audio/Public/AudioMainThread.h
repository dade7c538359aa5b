#pragma once
// The audio objects' main-thread rule: sounds, handles and channels are changed on the main thread
// only, where the kit raises its channel callbacks. Called off it, an operation reports
// "Function <signature> may only be called from main thread!" as an error and then stops the
// program as a failed assertion.
//
// Threads: any (that is what it checks).

// Nothing on the main thread; elsewhere the report and the stop.
void AssertAudioMainThread(const char* signature);

// The operation's full signature, as the compiler writes it.
#define QUARN_AUDIO_ASSERT_MAIN_THREAD() AssertAudioMainThread(__PRETTY_FUNCTION__)
