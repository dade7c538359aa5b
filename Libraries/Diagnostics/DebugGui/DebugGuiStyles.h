#pragma once
// The developer GUI's shared styles (label, text field, button, log line, two result and two member
// styles, the console's panel and section boxes). Build makes them anew from the skin's label, box,
// text-field and button styles at the console's opacity, changing the skin's box in place: text alpha
// 1 / ((1/o - 1) x 0.25 + 1) (0 at opacity 0), 1 x 1 box backgrounds at the opacity, the previous
// backgrounds destroyed. A slot still empty when a panel asks for it is made at once, opaque, from
// stand-ins of the skin's styles without a background, so no panel meets a null style. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

namespace OstrevanDiagnostics
{
class DebugGuiStyles final : public System::Object
{
    SCRIPT_CLASS(DebugGuiStyles, System::Object)

public:
    // Makes the empty slots, opaque, from the stand-in skin styles, the boxes without backgrounds.
    static void Create();
    // Makes every slot anew; a null skin style is copied as the engine's empty style.
    static void Build(float opacity, ScriptRuntime::Ref<QuarnEngine::GUIStyle> skinLabel,
                      ScriptRuntime::Ref<QuarnEngine::GUIStyle> skinBox,
                      ScriptRuntime::Ref<QuarnEngine::GUIStyle> skinTextField,
                      ScriptRuntime::Ref<QuarnEngine::GUIStyle> skinButton);
    static float TextAlpha(float opacity);
    // A readable 1 x 1 texture of the colour, uploaded, never unloaded as unused.
    static ScriptRuntime::Ref<QuarnEngine::Texture2D> MakeTexture(QuarnEngine::Color colour);

    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_Label();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_TextField();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_Button();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_LogLine();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_ResultCaption();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_ResultValue();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_MemberName();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_MemberValue();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_ConsolePanelBox();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_ConsoleSectionBox();

    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> label;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> textField;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> button;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> logLine;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> resultCaption;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> resultValue;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> memberName;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> memberValue;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> consolePanelBox;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> consoleSectionBox;
    // The two boxes' backgrounds, destroyed when replaced.
    static inline ScriptRuntime::Ref<QuarnEngine::Texture2D> consolePanelBackground;
    static inline ScriptRuntime::Ref<QuarnEngine::Texture2D> consoleSectionBackground;
};
} // namespace OstrevanDiagnostics
