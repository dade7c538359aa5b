#pragma once
// Reading a typed value source through a function: a source without a value gives the fallback (the
// result type's default in the short form) and the function is not called. The source is any
// IValueSource that also answers get_Value (the typed value sources of the value-node framework). A null
// function raises NullReferenceException only when the source has a value. Main thread.
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"

#include <type_traits>

namespace Ostrevan
{
class ValueSourceExtensions : public System::Object
{
    SCRIPT_CLASS(ValueSourceExtensions, System::Object)

public:
    template <class S, class R, class V>
    static R Map(const ScriptRuntime::Ref<S>& source, const ScriptRuntime::Ref<System::Func<R(V)>>& function,
                 const R& fallback)
    {
        static_assert(std::is_base_of_v<IValueSource, S>, "Map reads an IValueSource");
        if (source.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (!static_cast<IValueSource*>(source.Get())->get_HasValue())
            return fallback;
        return function->Invoke(source->get_Value());
    }
    template <class S, class R, class V>
    static R Map(const ScriptRuntime::Ref<S>& source, const ScriptRuntime::Ref<System::Func<R(V)>>& function)
    {
        return Map(source, function, R{});
    }
};
} // namespace Ostrevan
