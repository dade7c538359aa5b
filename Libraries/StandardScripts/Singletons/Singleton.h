#pragma once
// The base of the game's manager behaviours: T (deriving from Singleton<T>) is reached through
// Singleton<T>::get_Instance(). Its own Awake stores it (the later of two wins, and the behaviour base logs
// the duplicate); a caller asking before that wakes the scene search of SingletonRegistry<T>, which takes
// candidates answering SingletonQuery (IsSingletonObject) and announces what it finds. Singleton never
// registers with the registry. Subclasses overriding Awake call Singleton's first. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/ISingletonCandidate.h"
#include "Libraries/StandardScripts/Singletons/SingletonRegistry.h"

namespace Ostrevan
{
template <class T> class Singleton : public ExtendedBehaviour, public ISingletonCandidate
{
    SCRIPT_CLASS(Singleton, ExtendedBehaviour)

public:
    // The instance; when it is engine null, the registry's answer (searching the scene, an error naming T
    // when nothing is found), stored even when null.
    static Ref<T> get_Instance()
    {
        if (instance)
            return instance;
        instance = SingletonRegistry<T>::FindOrCreateWith({.logError = true, .search = true});
        return instance;
    }
    // Whether an instance is known: never searches and never logs.
    static bool DoesInstanceExist()
    {
        if (instance)
            return true;
        instance = SingletonRegistry<T>::FindOrCreateWith({});
        return static_cast<bool>(instance);
    }

    bool IsSingletonObject() override { return true; }
    // A virtual call: a subclass opting out of IsSingletonObject is skipped by the scene search.
    bool get_SingletonQuery() override { return IsSingletonObject(); }
    void Awake() override
    {
        ExtendedBehaviour::Awake();
        instance = ScriptRuntime::As<T>(static_cast<System::Object*>(this));
    }

    // Null means engine null: a destroyed manager reads null until the next search or Awake.
    static inline Ref<T> instance;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Singletons/Singleton.h" // the class templates' descriptions
