#pragma once
// The developer GUI's shared styles are process-wide: a test that builds them (from its skin, at its
// screen's density) would hand them to whichever test runs next. Tests empty them before and after, so
// each meets the lazy slots as a fresh run does, in any order. Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "ScriptAPI/Core/Object.h"

namespace DiagnosticsTestSupport
{
// Empties every style slot and destroys the two box backgrounds.
inline void ForgetSharedStyles()
{
    using OstrevanDiagnostics::DebugGuiStyles;
    for (ScriptRuntime::Ref<QuarnEngine::Texture2D>* background :
         {&DebugGuiStyles::consolePanelBackground, &DebugGuiStyles::consoleSectionBackground})
    {
        if (*background)
            QuarnEngine::Object::DestroyImmediate(*background);
        *background = nullptr;
    }
    for (ScriptRuntime::Ref<QuarnEngine::GUIStyle>* slot :
         {&DebugGuiStyles::label, &DebugGuiStyles::textField, &DebugGuiStyles::button, &DebugGuiStyles::logLine,
          &DebugGuiStyles::resultCaption, &DebugGuiStyles::resultValue, &DebugGuiStyles::memberName,
          &DebugGuiStyles::memberValue, &DebugGuiStyles::consolePanelBox, &DebugGuiStyles::consoleSectionBox})
        *slot = nullptr;
}

// Empty shared styles for the scope's life, and none left behind.
class FreshSharedStyles
{
public:
    FreshSharedStyles() { ForgetSharedStyles(); }
    ~FreshSharedStyles() { ForgetSharedStyles(); }
    FreshSharedStyles(const FreshSharedStyles&) = delete;
    FreshSharedStyles& operator=(const FreshSharedStyles&) = delete;
};
} // namespace DiagnosticsTestSupport
