/*
 * Each handler runs the base listener's version first, then appends a line to one shared log,
 * which keeps the calls in the order they arrived. Take hands the log over and starts a new one,
 * so a test can check one phase at a time.
 */
#include "Game/Tests/StateTestScripts.h"

namespace GameTests
{
void RecordingStateListener::OnStateEvent1(Brenvik::LevelState previous, Brenvik::LevelState state)
{
    Brenvik::StateListenerBehaviour::OnStateEvent1(previous, state);
    Note("event1", previous, state);
    // Tested after Note, so the refused call is still in the log when the exception leaves.
    if (static_cast<int32_t>(state) == throwOnState)
        ScriptRuntime::ThrowInvalidOperation("the listener refuses this state");
}

void RecordingStateListener::OnStateEvent2(Brenvik::LevelState previous, Brenvik::LevelState state)
{
    Brenvik::StateListenerBehaviour::OnStateEvent2(previous, state);
    Note("event2", previous, state);
}

void RecordingStateListener::OnStateEvent3(Brenvik::LevelState previous, Brenvik::LevelState state)
{
    Brenvik::StateListenerBehaviour::OnStateEvent3(previous, state);
    Note("event3", previous, state);
}

void RecordingStateListener::OnEnterOverlayOne()
{
    Brenvik::StateListenerBehaviour::OnEnterOverlayOne();
    m_Lines.push_back("overlay one");
}

void RecordingStateListener::OnEnterOverlayTwo()
{
    Brenvik::StateListenerBehaviour::OnEnterOverlayTwo();
    m_Lines.push_back("overlay two");
}

void RecordingStateListener::OnEnterPaused()
{
    Brenvik::StateListenerBehaviour::OnEnterPaused();
    m_Lines.push_back("paused");
}

std::vector<std::string> RecordingStateListener::Take()
{
    std::vector<std::string> lines;
    // The swap leaves m_Lines empty, so a second Take straight after returns no lines.
    lines.swap(m_Lines);
    return lines;
}

void RecordingStateListener::Note(const char* what, Brenvik::LevelState previous, Brenvik::LevelState state)
{
    // States are written as numbers: event1 from state 0 to state 3 gives "event1 0>3".
    m_Lines.push_back(std::string(what) + " " + std::to_string(static_cast<int32_t>(previous)) + ">" +
                      std::to_string(static_cast<int32_t>(state)));
}
} // namespace GameTests
