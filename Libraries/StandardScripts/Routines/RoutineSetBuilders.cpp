// RoutineSet's step builders: several steps as one value to yield, without a set when nothing is left.
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <initializer_list>

namespace Ostrevan
{
namespace
{
// Takes pointers to the caller's parameters, which only have to live for this call. The list needs
// at least one entry, because the first is dereferenced before the loop starts.
Ref<System::Object> OfSteps(std::initializer_list<const Ref<System::Object>*> steps)
{
    auto step = steps.begin();
    Ref<RoutineSet> set = RoutineSet::From(**step);
    for (++step; step != steps.end(); ++step)
        RoutineSet::AddStep(set, **step);
    return RoutineSet::Complete(set);
}
} // namespace

Ref<RoutineSet> RoutineSet::From(Ref<System::Object> first)
{
    // A first step that is a set is extended in place, not nested: if s holds a and b, Of(s, c)
    // returns s itself holding a, b, c. It must be idle, or Add raises.
    if (Ref<RoutineSet> set = ScriptRuntime::As<RoutineSet>(first.Get()); !set.IsNull())
        return set;
    Ref<RoutineSet> set = Rent();
    AddStep(set, first);
    return set;
}

void RoutineSet::AddStep(Ref<RoutineSet> set, Ref<System::Object> step)
{
    System::Object* value = step.GetObject();
    // Null is not left out but stored as a step of its own, so Of(null, Routine.Completed) gives a
    // set of one null. A set in a later position gets no special treatment and is added as one
    // nested step.
    if (value != nullptr && (Routine::IsCompleted(value) || ScriptRuntime::Is<IValueSource>(value)))
        return;
    set->Add(step);
}

Ref<System::Object> RoutineSet::Complete(Ref<RoutineSet> set)
{
    if (set->get_Count() > 0)
        return Ref<System::Object>(set);
    // An empty set that the caller passed as the first step is released here too, so the caller
    // must not go on using its reference.
    set->Release();
    return Ref<System::Object>(Routine::get_Completed());
}

// A single step is still wrapped: a plain routine comes back as a set of one.
Ref<System::Object> RoutineSet::Of(Ref<System::Object> a)
{
    return OfSteps({&a});
}

Ref<System::Object> RoutineSet::Of(Ref<System::Object> a, Ref<System::Object> b)
{
    return OfSteps({&a, &b});
}

Ref<System::Object> RoutineSet::Of3(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c)
{
    return OfSteps({&a, &b, &c});
}

Ref<System::Object> RoutineSet::Of4(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                    Ref<System::Object> d)
{
    return OfSteps({&a, &b, &c, &d});
}

Ref<System::Object> RoutineSet::Of5(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                    Ref<System::Object> d, Ref<System::Object> e)
{
    return OfSteps({&a, &b, &c, &d, &e});
}

Ref<System::Object> RoutineSet::Of6(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                    Ref<System::Object> d, Ref<System::Object> e, Ref<System::Object> f)
{
    return OfSteps({&a, &b, &c, &d, &e, &f});
}

Ref<System::Object> RoutineSet::Of7(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                    Ref<System::Object> d, Ref<System::Object> e, Ref<System::Object> f,
                                    Ref<System::Object> g)
{
    return OfSteps({&a, &b, &c, &d, &e, &f, &g});
}
} // namespace Ostrevan
