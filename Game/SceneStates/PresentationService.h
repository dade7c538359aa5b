#pragma once
// PresentationService: the app's one presenter of full-screen presentations that scene decoration asks
// for. Present stores the request (two values, the mode and the completion callback) in place of the one
// before; Advance ends the current presentation: it is dropped and its callback runs. Main thread.
#include "Game/SceneStates/PresentationRequest.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PresentationService final : public System::Object
{
    SCRIPT_CLASS(PresentationService, System::Object)

public:
    // The stored request.
    static Ref<PresentationRequest> Present(int32_t first, int32_t second, int32_t mode,
                                            Ref<System::Action<>> completed);
    // Without a presentation, nothing.
    static void Advance();
    static Ref<PresentationRequest> get_Current() { return current; }

    static inline Ref<PresentationRequest> current;
};
} // namespace Brenvik
