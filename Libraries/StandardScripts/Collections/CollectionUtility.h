#pragma once
// Generic functions over sequences (lists, arrays and anything enumerable, walked as Sequences.h says):
// uniform random picks, from the whole sequence or from the elements a predicate accepts, failing or
// giving the default on none; duplicate tests; all-equal tests; the index of the first element a predicate
// accepts. The short forms draw from SharedRandom, the library's one generator. A null sequence raises
// NullReferenceException (HasDuplicates: ArgumentNullException). Main thread (the generator has no lock).
#include "Libraries/StandardScripts/Collections/Sequences.h"
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Ostrevan
{
class CollectionUtility : public System::Object
{
    SCRIPT_CLASS(CollectionUtility, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    template <class S> using Element = Sequences::ElementOf<S>;

    static Ref<System::Random> get_SharedRandom() { return RandomUtility::get_Generator(); }

    // One element chosen uniformly; an empty sequence raises InvalidOperationException.
    template <class S> static Element<S> PickRandom(const Ref<S>& sequence, const Ref<System::Random>& generator)
    {
        return Pick(sequence, generator, false);
    }
    template <class S> static Element<S> PickRandom(const Ref<S>& sequence) { return PickRandom(sequence, get_SharedRandom()); }
    // As PickRandom, but an empty sequence gives the default (null, 0) without a draw.
    template <class S> static Element<S> PickRandomOrDefault(const Ref<S>& sequence, const Ref<System::Random>& generator)
    {
        return Pick(sequence, generator, true);
    }
    template <class S> static Element<S> PickRandomOrDefault(const Ref<S>& sequence)
    {
        return PickRandomOrDefault(sequence, get_SharedRandom());
    }
    // A pick among the elements the predicate accepts (a Func taking the element, returning bool).
    template <class S, class P>
    static Element<S> PickRandomFrom(const Ref<S>& sequence, const Ref<P>& predicate, const Ref<System::Random>& generator)
    {
        return PickRandom(Where(sequence, predicate), generator);
    }
    template <class S, class P> static Element<S> PickRandomFrom(const Ref<S>& sequence, const Ref<P>& predicate)
    {
        return PickRandomFrom(sequence, predicate, get_SharedRandom());
    }
    template <class S, class P>
    static Element<S> PickRandomOrDefaultFrom(const Ref<S>& sequence, const Ref<P>& predicate,
                                              const Ref<System::Random>& generator)
    {
        return PickRandomOrDefault(Where(sequence, predicate), generator);
    }
    template <class S, class P> static Element<S> PickRandomOrDefaultFrom(const Ref<S>& sequence, const Ref<P>& predicate)
    {
        return PickRandomOrDefaultFrom(sequence, predicate, get_SharedRandom());
    }

    // Whether two elements are equal under the comparer (a null one raises ArgumentNullException "comparer").
    template <class S>
    static bool HasDuplicates(const Ref<S>& sequence,
                              const Ref<System::Collections::Generic::IEqualityComparer<Sequences::ScriptTypeOf<Element<S>>>>& comparer)
    {
        using Item = Sequences::ScriptTypeOf<Element<S>>;
        if (sequence.IsNull())
            ScriptRuntime::ThrowArgumentNull("source");
        if (comparer.IsNull())
            ScriptRuntime::ThrowArgumentNull("comparer");
        auto seen = ScriptRuntime::New<System::Collections::Generic::HashSet<Item>>(comparer.Get());
        return !Sequences::Walk(sequence, [&](const Element<S>& element) { return seen->Add(element); });
    }
    template <class S> static bool HasDuplicates(const Ref<S>& sequence)
    {
        using Item = Sequences::ScriptTypeOf<Element<S>>;
        return HasDuplicates(sequence, Ref<System::Collections::Generic::IEqualityComparer<Item>>(
                                           System::Collections::Generic::EqualityComparer<Item>::get_Default()));
    }

    // Whether every element's own Equals accepts the value (true for none); a null element raises
    // NullReferenceException when it is reached.
    template <class S> static bool AllEqual(const Ref<S>& sequence, const Element<S>& value)
    {
        return Sequences::Walk(sequence, [&](const Element<S>& element) {
            if constexpr (ScriptRuntime::IsRef<Element<S>>::value)
                return element->Equals(value.GetObject());
            else
                return ScriptRuntime::Detail::DefaultEquals(element, value);
        });
    }

    // The index of the first element the predicate accepts, or -1.
    template <class S, class P> static int32_t IndexOf(const Ref<S>& sequence, const Ref<P>& predicate)
    {
        Element<S> found{};
        return IndexOf(sequence, predicate, ScriptRuntime::Out<Element<S>>(found));
    }
    // The same, with that element (the default when none) stored in element.
    template <class S, class P>
    static int32_t IndexOf(const Ref<S>& sequence, const Ref<P>& predicate, ScriptRuntime::Out<Element<S>> element)
    {
        int32_t index = 0;
        int32_t found = -1;
        Element<S> match{};
        Sequences::Walk(sequence, [&](const Element<S>& candidate) {
            if (predicate->Invoke(Sequences::Pass(candidate)))
            {
                found = index;
                match = candidate;
                return false;
            }
            ++index;
            return true;
        });
        element = match;
        return found;
    }

private:
    template <class S> static Element<S> Pick(const Ref<S>& sequence, const Ref<System::Random>& generator, bool orDefault)
    {
        if constexpr (Sequences::Traits<S>::kIndexed)
            return PickIndexed(sequence, generator, orDefault);
        else
            return PickIndexed(Sequences::ToArray(sequence), generator, orDefault);
    }
    template <class S>
    static Element<S> PickIndexed(const Ref<S>& elements, const Ref<System::Random>& generator, bool orDefault)
    {
        if (elements.IsNull())
            ScriptRuntime::ThrowNullReference();
        const int32_t count = Sequences::IndexedCount(*elements.Get());
        if (count == 0)
        {
            if (orDefault)
                return Element<S>{};
            ScriptRuntime::ThrowInvalidOperation("The sequence holds no element to pick.");
        }
        return (*elements.Get())[generator->Next(0, count)];
    }
    // The elements the predicate accepts, in order.
    template <class S, class P>
    static Ref<System::Collections::Generic::List<Sequences::ScriptTypeOf<Element<S>>>> Where(const Ref<S>& sequence,
                                                                                              const Ref<P>& predicate)
    {
        auto accepted = ScriptRuntime::New<System::Collections::Generic::List<Sequences::ScriptTypeOf<Element<S>>>>();
        Sequences::Walk(sequence, [&](const Element<S>& element) {
            if (predicate->Invoke(Sequences::Pass(element)))
                accepted->Add(element);
            return true;
        });
        return accepted;
    }
};
} // namespace Ostrevan
