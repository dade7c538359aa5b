#pragma once
// A behaviour that opens its screen once the screen kit is ready. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Waits for its scene reference (stopping without it), then tests the kit once and after each of up to
// 100 waits of 0.1 s; still not ready after the 101st wait it warns once and gives up; once ready it opens
// its screen (or its alternate) unless skipped.
class OpenScreenAtStart final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OpenScreenAtStart, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kRetrySeconds = 0.1f;
    SCRIPT_HIDDEN static constexpr int32_t kMaxWaits = 100;
    SCRIPT_HIDDEN static constexpr const char* kGiveUpText = "Screen kit never became ready; not opening screen ";
    SCRIPT_HIDDEN static constexpr const char* kOpenText = "Opening screen ";

    Ref<System::Object> OnInitialize() override;

    int32_t screen = 0;
    bool alternate = false;
    bool skip = false;
    Ref<QuarnEngine::GameObject> sceneReference;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void OpenNow();
};
} // namespace Brenvik
