#pragma once
// Script classes of the player's own test scenes (image "PlayerTests.dll", after the playable tests'
// "PlayableTests.dll", whose graph owner it extends): a component that owns a playable graph it has
// the director manager make in its Awake, filled with the counting script playable behind a script
// output, played in game time, and destroyed with the component. The module is generated from this
// header (Tests/Generated/PlayerTestScripts.cpp).
#include "Runtime/Export/Tests/PlayableTestScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace PlayerTestScripts
{
class SceneGraphOwner : public PlayableTestScripts::GraphOwnerComponent
{
    SCRIPT_CLASS(SceneGraphOwner, PlayableTestScripts::GraphOwnerComponent)

private:
    void Awake();
    void OnDestroy();
};

void RegisterPlayerTestScripts();
} // namespace PlayerTestScripts
