/*
 * Fills the level list on its own object with one level and puts a progress store over the current
 * save game store. Awake looks for the list first, and without one it logs an error and leaves the
 * progress store alone too.
 */
#include "SampleGame/Scripts/SampleCatalogue.h"

#include "Game/LevelCatalog/Descriptors/LevelDescriptor.h"
#include "Game/LevelCatalog/LevelList.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/Saves/SaveGameStore.h"
#include "ScriptAPI/Core/Debug.h"

namespace SampleGame
{
void SampleCatalogue::UseSaveGameStore()
{
    if (!Brenvik::SaveGameStore::DoesInstanceExist())
        return;
    Ref<Brenvik::SaveGameStore> saves = Brenvik::SaveGameStore::get_Instance();
    Ref<Brenvik::LevelProgressStore> progress = Brenvik::LevelProgressStore::get_Instance();
    // Compares object identity, not content: a progress store already built on this same save
    // store is kept, and one built on another is replaced.
    if (!progress || progress->get_SaveData().Get() != saves.Get())
        Brenvik::LevelProgressStore::set_Instance(ScriptRuntime::New<Brenvik::LevelProgressStore>(saves));
}

void SampleCatalogue::Awake()
{
    Ref<Brenvik::LevelList> list = GetComponent<Brenvik::LevelList>();
    if (!list)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("Sample catalogue: its object has no level list"));
        return;
    }
    // The catalogue's entries answer their progress through the store over the boot scene's save data.
    UseSaveGameStore();
    list->Add(ScriptRuntime::New<Brenvik::LevelDescriptor>(levelId, levelId, groupKey,
                                                           ScriptRuntime::New<System::Collections::Generic::List<System::String>>(), 0));
}
} // namespace SampleGame
