#pragma once
// GamePlatformServices, in the first scene, chooses the back end on its own object before each connect. Main thread.
#include "Libraries/Tracking/GamersNetwork.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class GamePlatformServices final : public OstrevanTracking::GamersNetwork
{
    SCRIPT_CLASS(GamePlatformServices, OstrevanTracking::GamersNetwork)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoBackendText = "Game service: no back end component on the services' object";

protected:
    int32_t CreateBackend() override;
};
} // namespace Brenvik
