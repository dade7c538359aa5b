#pragma once
// Real OnGUI passes for the game's GUI tests, through the GUI module's manager on display 0: a repaint
// draws (and the recording test aid, which the pass switches on, records the controls and queues the
// clicks and edits waiting for them), then the queued events run their layout and event passes, where
// the controls answer.
#include "Game/Tests/DebugPanelTestScripts.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <functional>
#include <string>

namespace GameTests
{
namespace GUIPasses
{
// Loads the GUI module when it is not loaded: behaviours with OnGUI added afterwards join its list.
inline void EnsureModule()
{
    if (!IsModuleLoaded_IMGUI())
    {
        RegisterModule_IMGUI();
        InitializeModules();
    }
}

// A repaint, then every queued event; the repaint's drawing goes to a null graphics device when the
// test has none.
inline void Run()
{
    IMGUITests::RepaintThenQueuedEvents();
}

// Runs body in the passes of a host behaviour (the host's game object made by the test).
inline void RunWith(const std::function<void()>& body)
{
    GUIPassBody() = body;
    Run();
    GUIPassBody() = nullptr;
}

// An edit typed as a finger would: the tap on the text input drawn showing text opens the on-screen
// keyboard, and the input takes the typed text at the next repaint, so body runs its passes twice.
inline void EditWith(const std::string& text, const std::string& newText, const std::function<void()>& body)
{
    QuarnEngine::GUIRecording::EditOnce(text, newText);
    RunWith(body);
    RunWith(body);
}

// Forgets the body, the recording (switched off), the waiting input, the queued events and the mouse
// capture.
inline void Reset()
{
    GUIPassBody() = nullptr;
    QuarnEngine::GUIRecording::SetRecording(false);
    QuarnEngine::GUIRecording::Clear();
    QuarnEngine::GUIRecording::ClearInput();
    GetGUIEventManager().Clear();
    if (IsModuleLoaded_IMGUI())
        GetGUIState().m_SharedState->m_HotControl = 0;
}
} // namespace GUIPasses
} // namespace GameTests
