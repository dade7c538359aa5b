#pragma once
// ForEach over any sequence (Sequences.h): the callback for each element in order; the enumerator is
// disposed also when the callback raises. A null sequence or callback raises NullReferenceException (the
// callback at the first element). Main thread.
#include "Libraries/StandardScripts/Collections/Sequences.h"

namespace Ostrevan
{
class CollectionExtensions : public System::Object
{
    SCRIPT_CLASS(CollectionExtensions, System::Object)

public:
    template <class S, class F>
    static void ForEach(const ScriptRuntime::Ref<S>& sequence, const ScriptRuntime::Ref<F>& callback)
    {
        Sequences::Walk(sequence, [&](const Sequences::ElementOf<S>& element) {
            callback->Invoke(Sequences::Pass(element));
            return true;
        });
    }
};
} // namespace Ostrevan
