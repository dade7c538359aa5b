/*
 * Keeps one cached record per tagged game object, so that reflection runs again only where the
 * answer may have changed. GetAll calls Refresh, which passes what each tag finds through Update,
 * and Update either rechecks the known entry or tries to add one. The entries and the ignored set
 * are the state these steps share.
 */
#include "Libraries/Diagnostics/Console/InspectorRegistry.h"

namespace OstrevanDiagnostics
{
using QuarnEngine::GameObject;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::HashSet;
using System::Collections::Generic::List;

void InspectorRegistry::Entry::Ctor(Ref<InspectedObject> record_, bool wasActive_)
{
    System::Object::Ctor();
    record = record_;
    wasActive = wasActive_;
}

bool InspectorRegistry::Entry::IsStale()
{
    return record->gameObject->get_activeInHierarchy() != wasActive;
}

void InspectorRegistry::Ctor(Ref<List<System::String>> tagList)
{
    System::Object::Ctor();
    if (tagList.IsNull())
        ScriptRuntime::ThrowArgumentNull("tags");
    entries = New<Dictionary<GameObject, Entry>>(kInitialCapacity);
    ignored = New<HashSet<GameObject>>();
    tags = New<List<System::String>>(tagList->Count());
    for (int32_t i = 0; i < tagList->Count(); ++i)
        tags->Add((*tagList)[i]);
}

Ref<List<InspectedObject>> InspectorRegistry::GetAll()
{
    Refresh();
    Ref<List<InspectedObject>> records = New<List<InspectedObject>>(kInitialCapacity);
    for (auto& pair : *entries)
        records->Add(pair.get_Value()->record);
    return records;
}

void InspectorRegistry::Refresh()
{
    for (int32_t i = 0; i < tags->Count(); ++i)
        ScanTag((*tags)[i]);
}

void InspectorRegistry::ScanTag(Ref<System::String> tag)
{
    Ref<System::Array<GameObject>> found = GameObject::FindGameObjectsWithTag(tag);
    for (int32_t i = 0; i < found->Length(); ++i)
        Update((*found)[i]);
}

void InspectorRegistry::Update(Ref<GameObject> gameObject)
{
    Ref<Entry> entry;
    if (entries->TryGetValue(gameObject, ScriptRuntime::Out(entry)))
        Recheck(gameObject, entry);
    else
        TryAdd(gameObject);
}

void InspectorRegistry::Recheck(Ref<GameObject> gameObject, Ref<Entry> entry)
{
    if (!entry->IsStale())
        return;
    // The old entry has to go first: Update then finds none and turns to TryAdd, so this mutual
    // call ends after one round.
    entries->Remove(gameObject);
    Update(gameObject);
}

void InspectorRegistry::TryAdd(Ref<GameObject> gameObject)
{
    if (ignored->Contains(gameObject))
        return;
    Ref<InspectedObject> record = InspectedObject::Create(gameObject);
    const bool active = gameObject->get_activeInHierarchy();
    // An empty result is final only for an active object. On an inactive one, members without
    // showWhenInactive go unlisted, so the object must stay open to another try.
    if (!record.IsNull())
        entries->Add(gameObject, New<Entry>(record, active));
    else if (active)
        Ignore(gameObject);
}

void InspectorRegistry::Ignore(Ref<GameObject> gameObject)
{
    ignored->Add(gameObject);
}
} // namespace OstrevanDiagnostics
