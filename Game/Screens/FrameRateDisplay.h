#pragma once
// FrameRateDisplay: a developer overlay printing the frame rate in a corner of the screen with the
// immediate-mode GUI: a ring of the last historySize readings drawn as lines fading away from the edge
// (the newest opaque at the anchor), one reading at most every updateInterval seconds of game time, and
// the highest and lowest rate, not tracked while the developer console is enabled. It starts disabled;
// Toggle shows and hides it. A historySize below 1 draws nothing and leaves the ring as it is. Main thread.
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FrameRateDisplay final : public Ostrevan::SingletonMonoBehaviour<FrameRateDisplay>
{
    SCRIPT_CLASS(FrameRateDisplay, Ostrevan::SingletonMonoBehaviour<FrameRateDisplay>)

public:
    SCRIPT_HIDDEN static constexpr const char* kSuffix = " fps";

    void Ctor();
    void Awake() override;
    void OnGUI();
    void Toggle();
    void ResetMinMax();
    bool get_shown() { return shown; }
    void set_shown(bool value) { shown = value; }
    float get_frameRate() { return frameRate; }
    void set_frameRate(float value) { frameRate = value; }
    // The developer console's settings rows, when expanded: history size, update interval, smoothing.
    OstrevanDiagnostics::DebugGuiLayout DrawSettings(bool expanded, OstrevanDiagnostics::DebugGuiLayout cursor);
    // The settings rows as the console's draw method: with draw false the rows are only counted.
    SCRIPT_ATTR(DebugDraw)
    OstrevanDiagnostics::DebugGuiLayout DrawConsoleRows(OstrevanDiagnostics::DebugGuiLayout layout, bool draw);

    int32_t anchor = 1; // 1-3 along the top (left, right, centre), 4-6 along the bottom
    QuarnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool useSmoothDeltaTime = true;
    float updateInterval = 0.2f; // seconds; 0 or less: every drawing pass
    int32_t historySize = 1;
    float maxRate = -1.0f; // -1: no reading
    float minRate = -1.0f;
    Ref<System::Collections::Generic::List<System::String>> lines;
    int32_t nextLine = 0;
    float frameTime = 0.0f;
    float lastUpdateTime = 0.0f;
    Ref<QuarnEngine::GUIStyle> style;
    QuarnEngine::Rect labelRect{};
    float lineHeight = 0.0f;
    float lineWidth = 0.0f;
    float margin = 2.0f; // pixels from the screen edges
    int32_t appliedAnchor = 0;
    bool shown = false;
    float frameRate = 0.0f;

private:
    // Alignment and rectangle for an anchor from 1 to 6.
    SCRIPT_HIDDEN void PlaceLabel();
    SCRIPT_HIDDEN void TakeReading();
    SCRIPT_HIDDEN void DrawLines();
};
} // namespace Brenvik
