/*
 * Searches the loaded objects for a singleton, announces it, copies its prefab and logs failures,
 * with the type passed in at run time. SingletonRegistry decides the order: FindOrCreate searches
 * first, then tries the prefab, and logs when no instance came of it, while Register reports
 * duplicates. Nothing here touches the registry's cached instance or its counter, so the callers
 * keep those up to date.
 */
#include "Libraries/StandardScripts/Singletons/SingletonRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"

#include <string>

namespace Ostrevan
{
namespace SingletonRegistrySharedCpp
{
std::string NameOf(System::Type* type)
{
    return type->get_Name()->ToUtf8();
}
} // namespace SingletonRegistrySharedCpp

Ref<System::Object> SingletonRegistryShared::SearchScene(Ref<System::Type> type)
{
    Ref<System::Array<QuarnEngine::Object>> objects = QuarnEngine::Object::FindObjectsOfType(type);
    for (int32_t i = 0; i < objects->Length(); ++i)
    {
        // The cast gives null for an object that is no candidate, so it is skipped before the
        // query; one answering false is passed over too.
        Ref<ISingletonCandidate> candidate = ScriptRuntime::As<ISingletonCandidate>((*objects)[i]);
        if (!candidate.IsNull() && candidate->get_SingletonQuery())
            return Ref<System::Object>((*objects)[i]);
    }
    return Ref<System::Object>();
}

void SingletonRegistryShared::SendAvailability(Ref<QuarnEngine::Component> component)
{
    // Made on the first call and reused by every later one, whatever the singleton type.
    static const Ref<System::String> s_Message = System::String::New(kAvailabilityMessage);
    component->SendMessage(s_Message, QuarnEngine::SendMessageOptions::DontRequireReceiver);
}

void SingletonRegistryShared::LogNotFound(Ref<System::Type> type)
{
    // This only logs: FindOrCreate goes on to return null, which its caller must handle.
    QuarnEngine::Debug::LogError(
        System::String::FromUtf8("No instance of the singleton " + SingletonRegistrySharedCpp::NameOf(type.Get()) + " is loaded."));
}

void SingletonRegistryShared::LogDuplicate(Ref<System::Type> type)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8("A second instance of the singleton " +
                                                          SingletonRegistrySharedCpp::NameOf(type.Get()) +
                                                          " woke; the first stays the instance."));
}

void SingletonRegistryShared::LogPrefabWithoutInstance(Ref<System::Type> type, Ref<QuarnEngine::GameObject> prefab)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8("The copy of the prefab " + prefab->get_name()->ToUtf8() +
                                                          " made no instance of the singleton " +
                                                          SingletonRegistrySharedCpp::NameOf(type.Get()) + "."));
}

void SingletonRegistryShared::InstantiateNamed(Ref<QuarnEngine::GameObject> prefab)
{
    // The copy can wake and register itself inside Instantiate, before it gets the prefab's name
    // on the next line.
    Ref<QuarnEngine::Object> copy = QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab));
    copy->set_name(prefab->get_name());
}
} // namespace Ostrevan
