#include "Libraries/Diagnostics/Console/DebugConsole.h"

// Placeholder bodies, replaced by the real ones before this lands.
namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;
[[noreturn]] static void Unbuilt() { ScriptRuntime::ThrowNotSupported("DebugConsole"); }

void DebugLogEntry::Ctor(Ref<System::String> message_, Ref<System::String> stackTrace_, QuarnEngine::LogType logType_) { Unbuilt(); }
void DebugLogEntry::BuildText() { Unbuilt(); }
void DebugConsole::Ctor() { QuarnEngine::MonoBehaviour::Ctor(); }
void DebugConsole::Awake() { Unbuilt(); }
void DebugConsole::OnEnable() { Unbuilt(); }
void DebugConsole::OnDisable() { Unbuilt(); }
void DebugConsole::OnDestroy() { Unbuilt(); }
void DebugConsole::OnGUI() { Unbuilt(); }
void DebugConsole::OnSceneLoaded(QuarnEngine::SceneManagement::Scene, QuarnEngine::SceneManagement::LoadSceneMode) { Unbuilt(); }
void DebugConsole::AddEntry(Ref<System::String>, Ref<System::String>, QuarnEngine::LogType) { Unbuilt(); }
void DebugConsole::HookLog() { Unbuilt(); }
void DebugConsole::BuildStyles() { Unbuilt(); }
void DebugConsole::OnScreenSizeChanged() { Unbuilt(); }
void DebugConsole::ScrollToTop() { Unbuilt(); }
void DebugConsole::ScrollToBottom() { Unbuilt(); }
void DebugConsole::DrawTranslucencyToggle(QuarnEngine::Rect) { Unbuilt(); }
void DebugConsole::DrawPanel() { Unbuilt(); }
QuarnEngine::Vector2 DebugConsole::ContentSize() { Unbuilt(); }
float DebugConsole::InspectorHeight() { Unbuilt(); }
QuarnEngine::Vector2 DebugConsole::LogSize() { Unbuilt(); }
DebugGuiLayout DebugConsole::DrawLog(DebugGuiLayout) { Unbuilt(); }
QuarnEngine::Vector2 DebugConsole::TouchScrollView(QuarnEngine::Rect, QuarnEngine::Vector2, QuarnEngine::Rect, int32_t&) { Unbuilt(); }
QuarnEngine::Vector2 DebugConsole::TouchFrameDelta(QuarnEngine::Touch) { Unbuilt(); }
QuarnEngine::Vector2 DebugConsole::TouchGuiPosition(QuarnEngine::Vector2) { Unbuilt(); }
float DebugConsole::PanelWidth() { Unbuilt(); }
} // namespace OstrevanDiagnostics
