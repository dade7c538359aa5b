#pragma once
// The per-type cache of the one live instance of a manager component T: filled by the instance itself when
// it wakes (Register) or by a search of the loaded scene objects when someone asks first (FindOrCreate). The
// first instance to become available gets one availability message (kAvailabilityMessage, sent without
// requiring a receiver); after the last registered instance is destroyed the next one is announced again.
// Each T has its own static state; the class is never instantiated. Main thread.
#include "Libraries/StandardScripts/Singletons/ISingletonCandidate.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>
#include <string_view>

namespace Ostrevan
{
using ScriptRuntime::Ref;

// What every instance of the template shares, kept out of it so each T compiles only the typed steps.
class SingletonRegistryShared : public System::Object
{
    SCRIPT_CLASS(SingletonRegistryShared, System::Object)

public:
    // The message the first available instance receives.
    SCRIPT_HIDDEN static constexpr std::u16string_view kAvailabilityMessage = u"OnSingletonAvailable";

    // The first loaded active object of the type (in the engine's order) that is a singleton candidate
    // answering true; null when none is.
    static Ref<System::Object> SearchScene(Ref<System::Type> type);
    // Sends the availability message; a null component raises NullReferenceException.
    static void SendAvailability(Ref<QuarnEngine::Component> component);
    static void LogNotFound(Ref<System::Type> type);
    static void LogDuplicate(Ref<System::Type> type);
    static void LogPrefabWithoutInstance(Ref<System::Type> type, Ref<QuarnEngine::GameObject> prefab);
    // A copy of the prefab named as the prefab.
    static void InstantiateNamed(Ref<QuarnEngine::GameObject> prefab);
};

template <class T> class SingletonRegistry : public System::Object
{
    SCRIPT_CLASS(SingletonRegistry, System::Object)

public:
    // The live instance; else (search) the scene search's candidate, announced and cached; else
    // (autoCreate with a prefab) the instance a copy of the prefab registered when it woke; else null,
    // with an error naming T when logError (or when the prefab's copy registered nothing).
    struct FindOptions
    {
        bool logError = false;
        bool autoCreate = false;
        bool search = false;
    };
    SCRIPT_HIDDEN static Ref<T> FindOrCreateWith(FindOptions options)
    {
        return FindOrCreate(options.logError, options.autoCreate, options.search);
    }
    static Ref<T> FindOrCreate(bool logError, bool autoCreate, bool search)
    {
        if (instance)
            return instance;
        Ref<T> found;
        if (search)
            found = ScriptRuntime::Cast<T>(SingletonRegistryShared::SearchScene(ScriptRuntime::TypeOf<T>()));
        if (found)
        {
            Announce(found);
            instance = found;
            return instance;
        }
        if (autoCreate && prefab)
        {
            SingletonRegistryShared::InstantiateNamed(prefab);
            if (instance) // the copy's Awake registered it
                return instance;
            SingletonRegistryShared::LogPrefabWithoutInstance(ScriptRuntime::TypeOf<T>(), prefab);
            return Ref<T>();
        }
        if (logError)
            SingletonRegistryShared::LogNotFound(ScriptRuntime::TypeOf<T>());
        return Ref<T>();
    }

    // Called by an instance when it wakes: the first live one becomes the instance, a second is reported
    // (the first stays). The first to arrive is announced.
    static void Register(Ref<T> obj)
    {
        registrations = registrations + 1;
        if (registrations < 2)
            instance = obj;
        else
            SingletonRegistryShared::LogDuplicate(ScriptRuntime::TypeOf<T>());
        Announce(obj);
    }

    // Called by a registered instance when it is destroyed: the last one clears the cache and the
    // announcement, so the next instance is announced again.
    static void Unregister()
    {
        if (registrations <= 0)
            return;
        registrations = registrations - 1;
        if (registrations == 0)
        {
            announced = false;
            instance = Ref<T>();
        }
    }

    static void Announce(Ref<T> obj)
    {
        if (announced)
            return;
        announced = true;
        SingletonRegistryShared::SendAvailability(Ref<QuarnEngine::Component>(obj.Get()));
    }

    // Null means engine null: a destroyed instance counts as absent.
    static inline Ref<T> instance;
    // Set only by SingletonMonoBehaviour.SetPrefab.
    static inline Ref<QuarnEngine::GameObject> prefab;
    // Live registered instances.
    static inline int32_t registrations = 0;
    // The availability message went to the current instance.
    static inline bool announced = false;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Singletons/SingletonRegistry.h" // the class templates' descriptions
