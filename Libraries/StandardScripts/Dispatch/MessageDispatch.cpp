/*
 * Finds a method by name on an object's run-time class and invokes it through reflection, on one
 * object or on many in turn. The component sends gather their targets and pass through SendToEach
 * to InvokeOnEachOf, which resolves and invokes target by target; the single-object calls use the
 * same ResolvedName and end in the same InvokeResolved. Lookup answers sit in one shared cache,
 * keyed by name and then by class and flags, with no lock around it. A called method may itself
 * send, so the cache can grow in the middle of a send.
 */
#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Ostrevan
{
namespace
{
// Invoke with no arguments takes an empty array; one serves every call.
ScriptRuntime::Ref<System::Array<System::Object>> NoDispatchArguments()
{
    static ScriptRuntime::Ref<System::Array<System::Object>> s_Empty = System::Array<System::Object>::New(0);
    return s_Empty;
}
// What the walk up a class's bases found for a name and flags (null: nothing). Classes and their method
// records live as long as the runtime, so the answer never changes; the pools ask the same few names of
// the same few classes at every reuse. Main thread.
class DispatchLookupCache
{
public:
    struct ClassAndFlags
    {
        const ScriptRuntime::Class* cls;
        int32_t flags;
        bool operator==(const ClassAndFlags&) const = default;
    };
    struct ClassAndFlagsHash
    {
        size_t operator()(const ClassAndFlags& key) const
        {
            // The flags are part of the key because the same class can answer differently under
            // other flags; entries whose hashes collide are still told apart by operator==.
            return std::hash<const void*>()(key.cls) ^ static_cast<size_t>(key.flags);
        }
    };
    // The transparent hash, together with std::equal_to<> in the map, lets a name be looked up as
    // a view, so a string is built only when a name is first stored.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
    };
    using PerName = std::unordered_map<ClassAndFlags, const ScriptRuntime::Method*, ClassAndFlagsHash>;

    // The returned reference stays valid while other names are added, because an unordered_map
    // keeps its elements in place when it rehashes. ResolvedName relies on this when a called
    // method sends a new name. Erasing names from the map would break it.
    PerName& For(std::u16string_view name)
    {
        auto found = m_ByName.find(name);
        if (found == m_ByName.end())
            found = m_ByName.emplace(std::u16string(name), PerName()).first;
        return found->second;
    }

private:
    std::unordered_map<std::u16string, PerName, NameHash, std::equal_to<>> m_ByName;
};

DispatchLookupCache& DispatchCache()
{
    static DispatchLookupCache s_Cache;
    return s_Cache;
}

// A method name with its lookup flags and the cache entries of that name: a send to many targets
// hashes the name once and then looks up each target's class alone.
class ResolvedName
{
public:
    // The name is dereferenced in the initialiser list, so it must not be null here; callers pass
    // it through CheckedName first.
    ResolvedName(const ScriptRuntime::Ref<System::String>& methodName, System::Reflection::BindingFlags flags)
        : m_PerName(DispatchCache().For(methodName->View())), m_Name(methodName), m_Flags(flags)
    {
    }

    // The first class up from the run-time class declaring a match (the most derived declaration wins).
    const ScriptRuntime::Method* For(System::Object* target)
    {
        DispatchLookupCache::ClassAndFlags key{target->GetClass(), static_cast<int32_t>(m_Flags)};
        // A hit may hold null, which means the walk was made before and found nothing; it is
        // returned like any other answer.
        if (auto hit = m_PerName.find(key); hit != m_PerName.end())
            return hit->second;
        const ScriptRuntime::Method* method = nullptr;
        // Reflection on a derived type does not report the private methods of its bases, so each
        // base type is asked in turn. The walk ends at the first match or when the root type has
        // no base.
        for (ScriptRuntime::Ref<System::Type> type = target->GetType(); !type.IsNull() && method == nullptr;
             type = type->get_BaseType())
        {
            if (ScriptRuntime::Ref<System::Reflection::MethodInfo> info = type->GetMethod(m_Name, m_Flags))
                method = info->GetRuntimeMethod();
        }
        // Null is stored too, so a class without the method is walked once per name and flags.
        // When GetMethod raises, this line is not reached and the next send looks again.
        m_PerName.emplace(key, method);
        return method;
    }

private:
    DispatchLookupCache::PerName& m_PerName;
    // A reference, not a counted copy: the caller's name must outlive this object. Both users keep
    // it in a parameter for the whole send.
    const ScriptRuntime::Ref<System::String>& m_Name;
    System::Reflection::BindingFlags m_Flags;
};

// Hands back the same reference it was given, so the result can be bound by ResolvedName without a
// temporary that would die too early.
const ScriptRuntime::Ref<System::String>& CheckedName(const ScriptRuntime::Ref<System::String>& methodName)
{
    if (methodName.IsNull())
        ScriptRuntime::ThrowArgumentNull("name");
    return methodName;
}

// Expects a method that was found; both callers skip the call when the lookup gives null.
void InvokeResolved(const ScriptRuntime::Method* method, const ScriptRuntime::Ref<System::Object>& target,
                    const ScriptRuntime::Ref<System::Array<System::Object>>& args)
{
    try
    {
        System::Reflection::MethodInfo::For(method)->Invoke(target, args.IsNull() ? NoDispatchArguments() : args);
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        // The called method's own exception leaves as it was raised, not wrapped by the invocation.
        if (raised.Is<System::Reflection::TargetInvocationException>() && raised.Get()->GetInnerException())
            ScriptRuntime::Raise(raised.Get()->GetInnerException());
        throw;
    }
}

// Each target in order as InvokeMethodWith would, skipping those `skip` names; a null target raises.
template <class T, class Skip>
void InvokeOnEachOf(System::Array<T>& targets, const ScriptRuntime::Ref<System::String>& methodName,
                    const ScriptRuntime::Ref<System::Array<System::Object>>& args, System::Reflection::BindingFlags flags,
                    Skip skip)
{
    // Left empty until the first target that is really served, so an empty array, or one with
    // every target skipped, does no lookup and does not raise for a null name.
    std::optional<ResolvedName> resolved;
    for (int32_t i = 0; i < targets.Length(); ++i)
    {
        const ScriptRuntime::Ref<T>& target = targets.Data()[i];
        // The skip test runs directly before each target's turn, not once up front, so it sees
        // state changed by the methods already called in this send.
        if (skip(target))
            continue;
        if (target.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (!resolved)
            resolved.emplace(CheckedName(methodName), flags);
        // Targets of different classes can resolve to different methods, so the lookup is per
        // target. One without the method is passed over and the loop goes on, while an exception
        // from a call ends it.
        if (const ScriptRuntime::Method* method = resolved->For(target.Get()))
            InvokeResolved(method, target, args);
    }
}
} // namespace

void MessageDispatch::InvokeMethod(Ref<System::Object> target, Ref<System::String> methodName, Ref<Arguments> args)
{
    InvokeMethodWith(target, methodName, args, kLookupFlags);
}

void MessageDispatch::InvokeMethodWith(Ref<System::Object> target, Ref<System::String> methodName, Ref<Arguments> args,
                                       System::Reflection::BindingFlags flags)
{
    // The target is checked before the name, so with both null it is the null reference that is
    // raised.
    if (target.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (const ScriptRuntime::Method* method = ResolvedName(CheckedName(methodName), flags).For(target.Get()))
        InvokeResolved(method, target, args);
}

void MessageDispatch::InvokeOnEach(Ref<System::Array<QuarnEngine::MonoBehaviour>> targets, Ref<System::String> methodName,
                                   Ref<Arguments> args, System::Reflection::BindingFlags flags)
{
    // Nothing is skipped, so a null element raises when its turn comes, after the targets before
    // it have been called.
    InvokeOnEachOf(*targets, methodName, args, flags, [](const Ref<QuarnEngine::MonoBehaviour>&) { return false; });
}

void MessageDispatch::InvokeMethod(Ref<System::Object> target, Ref<System::String> methodName)
{
    // The null array is replaced by the shared empty one in InvokeResolved.
    InvokeMethod(target, methodName, Ref<Arguments>());
}

void MessageDispatch::SendToEach(Ref<System::Array<QuarnEngine::Component>> behaviours, Ref<System::String> methodName,
                                 bool includeDisabled, Ref<Arguments> args)
{
    // With includeDisabled the state is not read at all. Without it the cast needs each element to
    // be a MonoBehaviour, which holds because both callers collect by that type.
    InvokeOnEachOf(*behaviours, methodName, args, kLookupFlags, [includeDisabled](const Ref<QuarnEngine::Component>& each) {
        return !includeDisabled && !ScriptRuntime::Cast<QuarnEngine::MonoBehaviour>(each.Get())->get_isActiveAndEnabled();
    });
}

void MessageDispatch::SendToComponents(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled,
                                       Ref<Arguments> args)
{
    if (gameObject.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The components are collected before the first call, so a behaviour added by a called method
    // is not part of this send.
    SendToEach(gameObject->GetComponents(ScriptRuntime::TypeOf<QuarnEngine::MonoBehaviour>()), methodName,
               includeDisabled, args);
}

void MessageDispatch::SendToComponents(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled)
{
    SendToComponents(gameObject, methodName, includeDisabled, Ref<Arguments>());
}

void MessageDispatch::SendToComponents(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled,
                                       Ref<Arguments> args)
{
    SendToComponents(component->get_gameObject(), methodName, includeDisabled, args);
}

void MessageDispatch::SendToComponents(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled)
{
    SendToComponents(component->get_gameObject(), methodName, includeDisabled, Ref<Arguments>());
}

void MessageDispatch::SendToHierarchy(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeInactive,
                                      Ref<Arguments> args)
{
    if (gameObject.IsNull())
        ScriptRuntime::ThrowNullReference();
    // includeInactive acts twice: it decides whether the search enters inactive objects, and then
    // whether SendToEach keeps disabled behaviours.
    SendToEach(gameObject->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::MonoBehaviour>(), includeInactive),
               methodName, includeInactive, args);
}

void MessageDispatch::SendToHierarchy(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeInactive)
{
    SendToHierarchy(gameObject, methodName, includeInactive, Ref<Arguments>());
}

void MessageDispatch::SendToHierarchy(Ref<Component> component, Ref<System::String> methodName, bool includeInactive,
                                      Ref<Arguments> args)
{
    SendToHierarchy(component->get_gameObject(), methodName, includeInactive, args);
}

void MessageDispatch::SendToHierarchy(Ref<Component> component, Ref<System::String> methodName, bool includeInactive)
{
    SendToHierarchy(component->get_gameObject(), methodName, includeInactive, Ref<Arguments>());
}

void MessageDispatch::SendUpwards(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled,
                                  Ref<Arguments> args)
{
    if (gameObject.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The parent is read after the level's own behaviours were called, so a method that moves its
    // object in the hierarchy changes which ancestors follow. For Car under Level, Car is served
    // first and then Level. An exception at one level keeps the higher ones from being reached.
    for (Ref<QuarnEngine::Transform> level = gameObject->get_transform(); level; level = level->get_parent())
        SendToComponents(level->get_gameObject(), methodName, includeDisabled, args);
}

void MessageDispatch::SendUpwards(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled,
                                  Ref<Arguments> args)
{
    SendUpwards(component->get_gameObject(), methodName, includeDisabled, args);
}
} // namespace Ostrevan
