#pragma once
// The developer GUI's shared styles: one label style and one button style, made once (by the developer
// overlay at start-up, or by the first panel asking) and drawn with by every panel. Main thread.
#include "ScriptAPI/IMGUI/GUIStyle.h"

namespace OstrevanDiagnostics
{
class DebugGuiStyles final : public System::Object
{
    SCRIPT_CLASS(DebugGuiStyles, System::Object)

public:
    // Makes the styles unless they exist.
    static void Create();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_Label();
    static ScriptRuntime::Ref<QuarnEngine::GUIStyle> get_Button();

    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> label;
    static inline ScriptRuntime::Ref<QuarnEngine::GUIStyle> button;
};
} // namespace OstrevanDiagnostics
