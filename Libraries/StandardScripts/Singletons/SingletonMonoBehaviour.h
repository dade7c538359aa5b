#pragma once
// The singleton base for managers that do without the library's behaviour base: T (deriving from
// SingletonMonoBehaviour<T>) registers with SingletonRegistry<T> when it wakes and unregisters when
// destroyed, unless IsSingletonObject answers false. It is no scene-search candidate, so it is found only
// once it woke. Subclasses overriding Awake or OnDestroy call the base first. Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonRegistry.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
template <class T> class SingletonMonoBehaviour : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SingletonMonoBehaviour, QuarnEngine::MonoBehaviour)

public:
    // The instance, created from the prefab when one is set; an error naming T and null when there is none.
    static Ref<T> get_Instance() { return SingletonRegistry<T>::FindOrCreateWith({.logError = true, .autoCreate = true, .search = true}); }
    // The instance or null; never logs, never creates.
    static Ref<T> get_ExistingInstance() { return SingletonRegistry<T>::FindOrCreateWith({.search = true}); }
    static Ref<T> GetInstance() { return get_Instance(); }
    static bool DoesInstanceExist() { return static_cast<bool>(get_ExistingInstance()); }
    static void SetPrefab(Ref<QuarnEngine::GameObject> prefab) { SingletonRegistry<T>::prefab = prefab; }

    // Engine messages. An object that is not a T raises InvalidCastException when it registers.
    virtual void Awake()
    {
        if (QuarnEngine::Application::get_isPlaying() && IsSingletonObject())
            SingletonRegistry<T>::Register(ScriptRuntime::Cast<T>(static_cast<System::Object*>(this)));
    }
    virtual void OnDestroy()
    {
        if (QuarnEngine::Application::get_isPlaying() && IsSingletonObject())
            SingletonRegistry<T>::Unregister();
    }
    // A subclass answers false to stay out of the registry.
    virtual bool IsSingletonObject() { return true; }
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Singletons/SingletonMonoBehaviour.h" // the class templates' descriptions
