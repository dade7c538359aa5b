#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"

namespace OstrevanDiagnostics
{
namespace
{
constexpr float kFontUnits = 12.0f;

ScriptRuntime::Ref<QuarnEngine::GUIStyle> MakeStyle(const char* name, QuarnEngine::TextAnchor alignment)
{
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
    style->set_name(System::String::FromUtf8(name));
    style->set_alignment(alignment);
    style->set_fontSize(static_cast<int32_t>(kFontUnits * DebugGuiScale::get_Factor()));
    return style;
}
} // namespace

void DebugGuiStyles::Create()
{
    if (label.IsNull())
        label = MakeStyle("debug label", QuarnEngine::TextAnchor::MiddleLeft);
    if (button.IsNull())
        button = MakeStyle("debug button", QuarnEngine::TextAnchor::MiddleCenter);
}

ScriptRuntime::Ref<QuarnEngine::GUIStyle> DebugGuiStyles::get_Label()
{
    Create();
    return label;
}

ScriptRuntime::Ref<QuarnEngine::GUIStyle> DebugGuiStyles::get_Button()
{
    Create();
    return button;
}
} // namespace OstrevanDiagnostics
