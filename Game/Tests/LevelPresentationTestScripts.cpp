/*
 * Records what loading does to objects: setter calls, listener messages and prefab requests. The
 * probes write to one static list, whose entries stay until a test clears them. ListedPrefabSource
 * answers inside Load, or parks the callback and its prefab in two parallel lists that Update
 * delivers and replaces.
 */
#include "Game/Tests/LevelPresentationTestScripts.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
void SavedDial::set_Speed(float value)
{
    speed = value;
    // Counts every call, even with an unchanged value. A direct write to the speed field is not
    // counted.
    ++speedSets;
}

std::vector<std::string>& LoadListenerProbe::Events()
{
    static std::vector<std::string> events;
    return events;
}

void LoadListenerProbe::OnLevelObjectSpawned()
{
    Ref<SavedDial> dial = GetComponent<SavedDial>();
    // The -1 marks an object without a SavedDial, which a dial at 0 turns could otherwise be
    // mistaken for.
    Events().push_back(get_gameObject()->get_name()->ToUtf8() + " spawned (turns=" +
                       std::to_string(dial ? dial->turns : -1) +
                       ", children=" + std::to_string(get_transform()->get_childCount()) + ")");
}

void LoadListenerProbe::OnLevelObjectsLoaded()
{
    Events().push_back(get_gameObject()->get_name()->ToUtf8() + " loaded");
}

void ListedPrefabSource::Load(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback)
{
    // A null key is recorded as an empty string, the same as an empty key.
    requested.push_back(key.IsNull() ? std::string() : key->ToUtf8());
    Ref<QuarnEngine::GameObject> found;
    for (int32_t i = 0; prefabs && i < prefabs->Count() && !found; ++i)
        if (System::String::Equals((*prefabs)[i]->get_name().Get(), key.Get()))
            found = (*prefabs)[i];
    // A miss is answered with null at once, even while deferred is set.
    if (!found || !deferred)
    {
        callback->Invoke(found);
        return;
    }
    if (!deferredCallbacks)
    {
        deferredCallbacks = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PrefabCallback>>();
        deferredPrefabs = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    }
    deferredCallbacks->Add(callback);
    deferredPrefabs->Add(found);
}

void ListedPrefabSource::Update()
{
    if (!deferredCallbacks || deferredCallbacks->Count() == 0)
        return;
    // Those asked for while these are delivered wait for the next frame.
    Ref<System::Collections::Generic::List<Brenvik::PrefabCallback>> callbacks = deferredCallbacks;
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> delivered = deferredPrefabs;
    // Both lists are replaced together, before any callback runs, because entry i of one belongs
    // to entry i of the other.
    deferredCallbacks = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PrefabCallback>>();
    deferredPrefabs = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    for (int32_t i = 0; i < callbacks->Count(); ++i)
        (*callbacks)[i]->Invoke((*delivered)[i]);
}

void ThrowingListener::OnLevelObjectSpawned()
{
    ScriptRuntime::ThrowInvalidOperation("a listener that fails on purpose");
}
} // namespace GameTests
