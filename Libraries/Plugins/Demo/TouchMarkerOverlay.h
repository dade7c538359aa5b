#pragma once
// TouchMarkerOverlay: a developer overlay that draws a small labelled box under every finger on the
// screen with the immediate-mode GUI. A checkbox in the top-left corner picks the source: the contacts
// the touch contact bridge holds (on, the default) or the engine's own touches. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace OstrevanPlugins
{
class TouchMarkerOverlay final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TouchMarkerOverlay, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kTitle = "Touch markers";
    SCRIPT_HIDDEN static constexpr const char* kBridgeCaption = "Bridge contacts";
    // A marker reads this prefix and the finger id.
    SCRIPT_HIDDEN static constexpr const char* kMarkerPrefix = "#";
    SCRIPT_HIDDEN static constexpr float kMarkerSize = 30.0f;

    // Asks the bridge for the second capture option, which restarts its capture when it changes.
    void Start();
    void OnGUI();

    // The box of a finger at a screen position (origin bottom left) in GUI pixels (origin top left).
    static QuarnEngine::Rect MarkerRect(QuarnEngine::Vector2 position, int32_t screenHeight);
    // The fingers of the chosen source: their ids and screen positions.
    SCRIPT_HIDDEN std::vector<std::pair<int32_t, QuarnEngine::Vector2>> Fingers() const;

    bool showEngineTouches = false;
};
} // namespace OstrevanPlugins
