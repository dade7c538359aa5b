#pragma once
// A panel of the developer overlay: the overlay calls it with whether it is expanded and its layout
// cursor, and goes on with the cursor it returns. Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"

namespace OstrevanDiagnostics
{
class IDebugPanel
{
    SCRIPT_INTERFACE(IDebugPanel)

public:
    virtual DebugGuiLayout DrawDebugPanel(bool expanded, DebugGuiLayout cursor) = 0;
};
} // namespace OstrevanDiagnostics
