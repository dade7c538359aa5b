#pragma once
// How the library's generic functions walk "a sequence": a List<T> or an Array<T> (which keep the layouts
// the engine reads and so implement no typed interface) by index, anything else through its typed
// IEnumerable<T> enumerator, which is disposed at the end, also when the visitor raises. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <type_traits>
#include <utility>

namespace Ostrevan::Sequences
{
template <class S> struct Traits
{
    using Element = std::remove_cvref_t<decltype(std::declval<S&>().GetTypedEnumerator()->get_Current())>;
    static constexpr bool kIndexed = false;
};
template <class T> struct Traits<System::Collections::Generic::List<T>>
{
    using Element = ScriptRuntime::StorageOf<T>;
    static constexpr bool kIndexed = true;
};
template <class T> struct Traits<System::Array<T>>
{
    using Element = ScriptRuntime::StorageOf<T>;
    static constexpr bool kIndexed = true;
};

// What a sequence of S holds: Ref<U> for references, the value type itself otherwise.
template <class S> using ElementOf = typename Traits<S>::Element;

// The script type of an element (U of Ref<U>), for the collections that take it as their argument.
template <class E> struct ScriptTypeTraits
{
    using Type = E;
};
template <class U> struct ScriptTypeTraits<ScriptRuntime::Ref<U>>
{
    using Type = U;
};
template <class E> using ScriptTypeOf = typename ScriptTypeTraits<E>::Type;

// An element as a delegate takes it: a reference as its pointer, a value as itself.
template <class E> decltype(auto) Pass(const E& element)
{
    if constexpr (ScriptRuntime::IsRef<E>::value)
        return element.Get();
    else
        return (element);
}

// Calls visit(element) for each element in order while it returns true; true when every element was seen.
// A null sequence raises NullReferenceException.
template <class S, class F> bool Walk(const ScriptRuntime::Ref<S>& sequence, F&& visit)
{
    if (sequence.IsNull())
        ScriptRuntime::ThrowNullReference();
    if constexpr (Traits<S>::kIndexed)
    {
        for (const ElementOf<S>& element : *sequence.Get())
            if (!visit(element))
                return false;
        return true;
    }
    else
    {
        auto enumerator = sequence->GetTypedEnumerator();
        bool complete = true;
        try
        {
            while (enumerator->MoveNext())
                if (!visit(enumerator->get_Current()))
                {
                    complete = false;
                    break;
                }
        }
        catch (...)
        {
            enumerator->Dispose();
            throw;
        }
        enumerator->Dispose();
        return complete;
    }
}

// The number of elements of a list or an array.
template <class S> int32_t IndexedCount(const S& sequence)
{
    if constexpr (requires { sequence.Length(); })
        return sequence.Length();
    else
        return sequence.Count();
}

// The elements in order (the same array for an array), so a pick can index them.
template <class S>
ScriptRuntime::Ref<System::Array<ScriptTypeOf<ElementOf<S>>>> ToArray(const ScriptRuntime::Ref<S>& sequence)
{
    using Element = ElementOf<S>;
    using Result = System::Array<ScriptTypeOf<Element>>;
    if constexpr (std::is_same_v<S, Result>)
    {
        if (sequence.IsNull())
            ScriptRuntime::ThrowNullReference();
        return sequence;
    }
    else if constexpr (Traits<S>::kIndexed)
    {
        if (sequence.IsNull())
            ScriptRuntime::ThrowNullReference();
        return sequence->ToArray();
    }
    else
    {
        auto gathered = ScriptRuntime::New<System::Collections::Generic::List<ScriptTypeOf<Element>>>();
        Walk(sequence, [&](const Element& element) {
            gathered->Add(element);
            return true;
        });
        return gathered->ToArray();
    }
}
} // namespace Ostrevan::Sequences
