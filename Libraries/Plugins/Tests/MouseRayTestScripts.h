#pragma once
// Script classes of the mouse ray caster tests: a receiver that records the calls of each frame.
#include "Libraries/Plugins/Input/MouseRayCaster.h"

#include <string>

namespace PluginsTests
{
// Registered with the follower test scripts ("PluginsTests.dll"; Generated/FollowerTestScripts.cpp).
class RecordingRayReceiver final : public QuarnEngine::MonoBehaviour, public OstrevanPlugins::IMouseRayReceiver
{
    SCRIPT_CLASS(RecordingRayReceiver, QuarnEngine::MonoBehaviour)

public:
    void OnPrimaryButtonDown() override { calls += "primary down "; }
    void OnPrimaryButton() override { calls += "primary "; }
    void OnPrimaryButtonUp() override { calls += "primary up "; }
    void OnSecondaryButtonDown() override { calls += "secondary down "; }
    void OnSecondaryButton() override { calls += "secondary "; }
    void OnSecondaryButtonUp() override { calls += "secondary up "; }
    void OnMouseRayOver() override { calls += "over "; }

    SCRIPT_HIDDEN std::string calls;
};
} // namespace PluginsTests
