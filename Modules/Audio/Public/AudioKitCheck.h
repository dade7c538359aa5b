#pragma once
// The one report of a kit call whose failure is only logged: "<file>(<line>) : Error executing
// <call> (<kit text>)" as an error placed at the check's own location, after which the caller goes
// on as if the call had succeeded. The macro keeps the call's text; the file and line are the
// caller's names for its place (arguments, so the report reads the same wherever the code sits).
//
// Threads: any (the log is).
#include "StandIns/AudioKit/AudioKitTypes.h"

// The report of a failed result. Answers the result unchanged.
AudioKit::Result ReportFailedKitCall(AudioKit::Result result, const char* callText, const char* file, int line);

// Reports a failed result; nothing for kResultOk. Answers the result unchanged. The test of a success
// is inline: a source's channel update makes several checked calls a frame.
inline AudioKit::Result ReportKitCallResult(AudioKit::Result result, const char* callText, const char* file, int line)
{
    return result == AudioKit::kResultOk ? result : ReportFailedKitCall(result, callText, file, line);
}

#define QUARN_AUDIO_KIT_CHECK(call, file, line) ReportKitCallResult((call), #call, (file), (line))
