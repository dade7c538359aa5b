#pragma once
// PlatformRequestTask: asks, once, for the platform's storage request where the game was built for that
// store on Android, unless its guard flag is set; the answer is logged. Main thread.
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class ScreenFlag;

class PlatformRequestTask final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(PlatformRequestTask, Ostrevan::TaskBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kAndroidPlatform = 11;
    SCRIPT_HIDDEN static constexpr const char* kGrantedMessage = "Platform request: granted.";
    SCRIPT_HIDDEN static constexpr const char* kRefusedMessage = "Platform request: refused or not offered.";

    // The guard resolved, then the task runs once.
    Ref<System::Object> OnInitialize() override;
    // Only while the guard is clear, on Android, for the store of kind 4: the request, waited for in frames,
    // and its answer logged.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    // Whether the request is to be made now.
    bool ShouldRequest();

    Ref<ScreenFlag> guard;
    // The answer heard (0 until one came).
    int32_t result = 0;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
