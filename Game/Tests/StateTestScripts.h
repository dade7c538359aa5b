#pragma once
// Script classes of the game's level-state tests: a listener that writes every handler call as one line
// (and may throw from one state's announcement).
#include "Game/LevelState/StateListenerBehaviour.h"

#include <string>
#include <vector>

namespace GameTests
{
using ScriptRuntime::Ref;

class RecordingStateListener : public Brenvik::StateListenerBehaviour
{
    SCRIPT_CLASS(RecordingStateListener, Brenvik::StateListenerBehaviour)

public:
    void OnStateEvent1(Brenvik::LevelState previous, Brenvik::LevelState state) override;
    void OnStateEvent2(Brenvik::LevelState previous, Brenvik::LevelState state) override;
    void OnStateEvent3(Brenvik::LevelState previous, Brenvik::LevelState state) override;
    void OnEnterOverlayOne() override;
    void OnEnterOverlayTwo() override;
    void OnEnterPaused() override;

    // The lines written since the last call.
    SCRIPT_HIDDEN std::vector<std::string> Take();

    int32_t throwOnState = -1; // OnStateEvent1 of this state raises InvalidOperationException

private:
    SCRIPT_HIDDEN void Note(const char* what, Brenvik::LevelState previous, Brenvik::LevelState state);
    SCRIPT_HIDDEN std::vector<std::string> m_Lines;
};
} // namespace GameTests
