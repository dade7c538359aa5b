/*
 * Each request function tests its own shown flag and its switches, then blocks the calling thread
 * in the installed prompt. The prompt is a replaceable function pointer that is never null, so it
 * is called without a check.
 */
#include "Runtime/Misc/PlayerDebuggerWait.h"

#include "PlatformDependent/iPhonePlayer/DebuggerDetection.h"
#include "Runtime/Bootstrap/BootParameter.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace PlayerDebuggerWaitCpp
{
// The interval the main thread keeps turning at while it waits (the platform's run-loop step).
constexpr useconds_t kPollMicroseconds = 100000;

void WaitUntilDebuggerAttached(const char* message)
{
    printf("Debug: %s\n", message);
    // Output to a pipe or file is buffered, so without the flush the message could stay unseen
    // during the whole wait.
    fflush(stdout);
    while (!IsDebuggerAttached())
        usleep(kPollMicroseconds);
}

DebuggerWaitPrompt s_Prompt = &WaitUntilDebuggerAttached;
bool s_NativePromptShown = false;
bool s_ManagedPromptShown = false;

BootParameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
BootParameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);
} // namespace PlayerDebuggerWaitCpp

void WaitForNativeDebuggerIfRequested()
{
    using namespace PlayerDebuggerWaitCpp;
    // When the option is off the flag stays false, so a later call looks at the option again.
    if (s_NativePromptShown || !s_WaitForNativeDebugger.Get())
        return;
    // Set before the prompt runs, so a call made from within the prompt does not show it again.
    s_NativePromptShown = true;
    s_Prompt("You can attach a native debugger now if you want");
}

void WaitForManagedDebuggerIfRequested()
{
    using namespace PlayerDebuggerWaitCpp;
    if (s_ManagedPromptShown)
        return;
    // Either switch is enough; the boot option is read only when the variable is absent.
    if (getenv("QUARN_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebugger.Get())
        return;
    s_ManagedPromptShown = true;
    s_Prompt("You can attach a managed debugger now if you want");
}

DebuggerWaitPrompt SetDebuggerWaitPrompt(DebuggerWaitPrompt prompt)
{
    using namespace PlayerDebuggerWaitCpp;
    const DebuggerWaitPrompt previous = s_Prompt;
    s_Prompt = prompt != nullptr ? prompt : &WaitUntilDebuggerAttached;
    return previous;
}
