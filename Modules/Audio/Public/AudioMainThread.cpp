/*
 * Reports a call made off the main thread twice: as an error naming the function, then as a fatal
 * assertion that ends the program.
 */
#include "Modules/Audio/Public/AudioMainThread.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

void ReportAudioCallOffMainThread(const char* signature)
{
    LogWithMode(kModeError, Format("Function %s may only be called from main thread!", signature).c_str(), __FILE__,
                __LINE__);
    LogWithMode(kLogAssert | kLogFatal, "Assertion failed on expression: 'CurrentThreadIsMainThread()'", __FILE__,
                __LINE__, 0, "CurrentThreadIsMainThread()");
}
