#pragma once
// Highlight: the tint of an object shown while it is selected or hovered. ShowHighlight stores the colour
// and turns the tint on, HideHighlight turns it off; the colour is kept. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class Highlight final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Highlight, QuarnEngine::MonoBehaviour)

public:
    void ShowHighlight(QuarnEngine::Color colour)
    {
        color = colour;
        shown = true;
    }
    void HideHighlight() { shown = false; }
    bool get_IsShown() { return shown; }

    QuarnEngine::Color color{};
    bool shown = false;
};
} // namespace OstrevanPlugins
