#pragma once
// Invoking a callback list that may be null. Any thread.
#include "Libraries/StandardScripts/Utilities/Callbacks.h"

#include <utility>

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
    // The typed forms, for callbacks of one to four arguments of any types.
    template <class... A, class... Given>
        requires(sizeof...(A) >= 1 && sizeof...(A) <= 4 && sizeof...(A) == sizeof...(Given))
    static void SafeInvoke(ScriptRuntime::Ref<System::Action<A...>> callback, Given&&... arguments)
    {
        if (callback)
            callback->Invoke(std::forward<Given>(arguments)...);
    }
};
} // namespace Ostrevan
