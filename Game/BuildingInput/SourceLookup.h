#pragma once
// How the building markers fill their sources: scene-set references are kept, missing ones are found
// through the component registry (not recorded as dependencies: the markers listen themselves), else as
// the scene's first live object of the type, or in the parents; and the engine's null test, for
// references whose object may have gone. Main thread.
#include "Game/Bridge/FindIfUnset.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/Object.h"

namespace Brenvik::SourceLookup
{
using ScriptRuntime::Ref;

// A missing source is allowed: nothing is logged.
inline constexpr Ostrevan::ExtendedBehaviour::ResolveOptions kUnrecorded{false, false, false};

template <class T> bool Alive(const Ref<T>& reference)
{
    return reference && QuarnEngine::Object::IsNativeObjectAlive(Ref<QuarnEngine::Object>(reference));
}

template <class T> void FindIfMissing(Ostrevan::ExtendedBehaviour* requester, Ref<T>& field)
{
    if (!field)
        Ostrevan::ExtendedBehaviour::ResolveComponent<T>(requester, field, Ref<System::String>(), kUnrecorded);
    FindIfUnset(field);
}

// FindIfMissing, then what to wait for: the found source's initialisation, nothing when it was set.
template <class T> Ref<System::Object> ResolveIfMissing(Ostrevan::ExtendedBehaviour* requester, Ref<T>& field)
{
    if (field)
        return Ostrevan::Routine::get_Completed();
    FindIfMissing(requester, field);
    return Ref<System::Object>(Ostrevan::ComponentLookup::AwaitDependency(Ref<Ostrevan::ExtendedBehaviour>(requester),
                                                                          Ref<System::Object>(field.GetObject())));
}

template <class T> void ParentIfMissing(Ostrevan::ExtendedBehaviour* requester, Ref<T>& field)
{
    if (!field)
        field = requester->GetComponentInParent<T>();
}
} // namespace Brenvik::SourceLookup
