#pragma once
// Script classes of the legacy input module's tests (image "InputLegacyTests.dll"): a behaviour that
// records every mouse message it receives, with its game object's name. The module is generated from
// this header (Tests/Generated/InputLegacyTestScripts.cpp).
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>
#include <vector>

namespace InputLegacyTestScripts
{
class MouseMessageRecorder : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MouseMessageRecorder, QuarnEngine::MonoBehaviour)

public:
    void OnMousePressed() { Record("pressed"); }
    void OnMouseDragged() { Record("dragged"); }
    void OnMouseClicked() { Record("clicked"); }
    void OnMouseReleased() { Record("released"); }
    void OnMouseEntered() { Record("entered"); }
    void OnMouseHovering() { Record("hovering"); }
    void OnMouseExited() { Record("exited"); }

    // "<object> <message>" in the order received, across all recorders.
    SCRIPT_HIDDEN static inline std::vector<std::string> s_Received;

private:
    SCRIPT_HIDDEN void Record(const char* message)
    {
        s_Received.push_back(get_gameObject()->get_name()->ToUtf8() + " " + message);
    }
};

void RegisterInputLegacyTestScripts();
} // namespace InputLegacyTestScripts
