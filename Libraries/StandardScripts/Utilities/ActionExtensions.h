#pragma once
// Invoking a callback list that may be null. Any thread.
#include "Libraries/StandardScripts/Utilities/Callbacks.h"

namespace Ostrevan
{
class ActionExtensions : public System::Object
{
    SCRIPT_CLASS(ActionExtensions, System::Object)

public:
    // Calls each callable in the order added; null does nothing.
    static void SafeInvoke(ScriptRuntime::Ref<SimpleCallback> callback)
    {
        if (callback)
            callback->Invoke();
    }
};
} // namespace Ostrevan
