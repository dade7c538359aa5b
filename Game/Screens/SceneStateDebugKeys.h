#pragma once
// A developer tool over the scene states: SceneStateDebugKeys applies the scene's requests by key:
// digit 1 toggles between requests 0 and 1 (0 first), digit 2 between requests 2 and 3 (2 first); both in
// one frame run in that order. debugRequests must hold four requests. Main thread.
#include "Game/SceneStates/SceneStateDirector.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneStateDebugKeys final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneStateDebugKeys, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kFirstKey = 49;  // digit 1
    SCRIPT_HIDDEN static constexpr int32_t kSecondKey = 50; // digit 2

    Ref<System::Object> OnInitialize() override;
    void Update();

    Ref<SceneStateDirector> director;
    Ref<System::Array<SceneStateRequest>> debugRequests;
    int32_t currentIndex = -1;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void Apply(int32_t index);
};
} // namespace Brenvik
