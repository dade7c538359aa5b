/*
 * Turns a list of prefabs into lasting, uniquely named objects. Awake or SpawnAllFactories calls
 * SpawnAll, which hands the slots to Spawn in order; Spawn works out the singleton name, stops if
 * an object of that name is found, and otherwise copies, names and marks the prefab. Factories
 * share nothing but that name, so the copy must carry exactly the one looked up.
 */
#include "Libraries/StandardScripts/Singletons/PersistentSingletonFactory.h"

#include "Libraries/StandardScripts/Singletons/PersistentSingleton.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
using QuarnEngine::GameObject;
using ScriptRuntime::Ref;

void PersistentSingletonFactory::Ctor()
{
    MonoBehaviour::Ctor();
    prefabs = System::Array<GameObject>::New(1); // a new factory shows one empty slot
}

Ref<System::String> PersistentSingletonFactory::GetSingletonName(Ref<GameObject> prefab)
{
    Ref<PersistentSingleton> marker = prefab->GetComponent<PersistentSingleton>();
    // A prefab without a marker counts as wanting the persistent name: Audio gives [Audio].
    if (marker && !marker->usePersistentName)
        return prefab->get_name();
    return PersistentSingleton::GetPersistentName(prefab);
}

void PersistentSingletonFactory::Spawn(Ref<GameObject> prefab)
{
    if (!prefab)
    {
        QuarnEngine::Debug::LogWarning(
            Ref<System::Object>(System::String::Concat(SCRIPT_STR("Empty prefab slot in the singleton factory of ").Get(),
                                                       get_gameObject()->get_name().Get())),
            Ref<QuarnEngine::Object>(get_gameObject()));
        return;
    }
    Ref<System::String> name = GetSingletonName(prefab);
    if (GameObject::Find(name))
        return;
    Ref<GameObject> copy = QuarnEngine::Object::Instantiate<GameObject>(prefab);
    // Set after the copy is made, this replaces any name a marker gave it while waking, so the
    // next Find matches.
    copy->set_name(name);
    QuarnEngine::Object::DontDestroyOnLoad(Ref<QuarnEngine::Object>(copy));
    // The name is already set here, so a marker added now finds the bracketed name and keeps it.
    if (!copy->GetComponent<PersistentSingleton>())
        copy->AddComponent<PersistentSingleton>();
}

void PersistentSingletonFactory::SpawnAll()
{
    if (!spawned)
    {
        for (int32_t i = 0; i < prefabs->Length(); ++i)
            Spawn((*prefabs)[i]);
        spawned = true;
    }
    // A factory alone on its object would remove the object; the transform always keeps it company, so
    // the object stays (the count covers every component class).
    if (get_gameObject()->GetComponents<QuarnEngine::Component>()->Length() == 1)
        QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(get_gameObject()));
}

void PersistentSingletonFactory::SpawnAllFactories()
{
    Ref<System::Array<QuarnEngine::Object>> factories =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<PersistentSingletonFactory>());
    // A factory that already ran skips its list here and goes straight to the component count.
    for (int32_t i = 0; i < factories->Length(); ++i)
        ScriptRuntime::Cast<PersistentSingletonFactory>((*factories)[i])->SpawnAll();
}

void PersistentSingletonFactory::Awake()
{
    SpawnAll();
}
} // namespace Ostrevan
