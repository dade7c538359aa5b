/*
 * Keeps one material's private copy and its list of users, deriving the state from that list and
 * raising StateChanged only when it differs.
 */
#include "Game/Portals/SharedMaterialEntry.h"

#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
using Users = System::Collections::Generic::List<QuarnEngine::Object>;
using EntryLookup = System::Collections::Generic::Dictionary<System::String, SharedMaterialEntry>;

void SharedMaterialEntry::Ctor()
{
    users = ScriptRuntime::New<Users>(4);
}

Ref<QuarnEngine::Material> SharedMaterialEntry::GetInstance()
{
    // A destroyed copy tests as null, so it is replaced here; without a material the result is
    // null.
    if (!instance && material)
        instance = QuarnEngine::Object::Instantiate(material);
    return instance;
}

void SharedMaterialEntry::AddUser(Ref<QuarnEngine::Object> user)
{
    if (!users->Contains(user))
        users->Add(user);
    SetState(kInUse);
}

void SharedMaterialEntry::RemoveUser(Ref<QuarnEngine::Object> user)
{
    users->Remove(user);
    // Stepping back after a removal keeps the next element from being skipped when two destroyed
    // users are adjacent.
    for (int32_t i = 0; i < users->Count(); ++i)
        if (!(*users)[i])
            users->RemoveAt(i--);
    if (users->Count() == 0)
        SetState(kUnused);
}

void SharedMaterialEntry::SetState(int32_t value)
{
    if (state == value)
        return;
    // Stored before the event, so listeners read the new state.
    state = value;
    if (Ref<SharedMaterialEntryEvent> changed = StateChanged)
        changed->Invoke(Ref<SharedMaterialEntry>(this));
}

void SharedMaterialEntry::DestroyInstance()
{
    if (instance)
        QuarnEngine::Object::Destroy(instance);
}
} // namespace Brenvik
