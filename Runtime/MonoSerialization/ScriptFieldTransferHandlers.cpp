#include "Runtime/MonoSerialization/ScriptFieldTransferHandlers.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace ScriptFieldTransferHandlersCpp
{
// Built on first use, so a module loaded during static initialisation finds it.
dynamic_array<ScriptFieldTransferHandler>& Handlers()
{
    static dynamic_array<ScriptFieldTransferHandler> s_Handlers(kMemSerialization);
    return s_Handlers;
}
} // namespace ScriptFieldTransferHandlersCpp

void RegisterTransferHandler(ScriptFieldTransferHandler handler)
{
    if (handler == nullptr || IsTransferHandlerRegistered(handler))
        return;
    ScriptFieldTransferHandlersCpp::Handlers().push_back(handler);
}

void UnregisterTransferHandler(ScriptFieldTransferHandler handler)
{
    dynamic_array<ScriptFieldTransferHandler>& handlers = ScriptFieldTransferHandlersCpp::Handlers();
    for (size_t i = 0; i < handlers.size(); ++i)
    {
        if (handlers[i] == handler)
        {
            handlers.erase(handlers.begin() + i);
            // The last unload returns the buffer while the memory manager runs: it ignores frees
            // after its shutdown, which comes before static destructors.
            if (handlers.empty())
                handlers.clear_dealloc();
            return;
        }
    }
}

bool IsTransferHandlerRegistered(ScriptFieldTransferHandler handler)
{
    const dynamic_array<ScriptFieldTransferHandler>& handlers = ScriptFieldTransferHandlersCpp::Handlers();
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}

bool TransferScriptFieldsByHandler(const ScriptFieldTransferRequest& request)
{
    for (ScriptFieldTransferHandler handler : ScriptFieldTransferHandlersCpp::Handlers())
    {
        if (handler(request))
            return true;
    }
    return false;
}
