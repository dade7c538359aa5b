#include "Libraries/Diagnostics/Console/DebugConsole.h"

// Placeholder bodies, replaced by the real ones before this lands.
namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;
[[noreturn]] static void UnbuiltBlocks() { ScriptRuntime::ThrowNotSupported("DebugConsoleBlocks"); }

DebugGuiLayout DebugConsole::DrawBlock(Ref<InspectedComponent>, DebugGuiLayout) { UnbuiltBlocks(); }
float DebugConsole::BlockHeight(Ref<InspectedComponent>) { UnbuiltBlocks(); }
Ref<System::String> DebugConsole::CallMethod(Ref<InspectedComponent>, Ref<DebugMethodEntry>) { UnbuiltBlocks(); }
Ref<System::String> DebugConsole::TypeLabel(Ref<System::Type>) { UnbuiltBlocks(); }
int32_t DebugConsole::TextWidth(Ref<System::String>) { UnbuiltBlocks(); }
} // namespace OstrevanDiagnostics
