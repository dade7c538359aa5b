#pragma once
// A scene with a level progress store over a save file in a temporary folder and one object holding the
// level list, the highest-level tracker, the group view and (once Build runs) the level catalogue and the
// level selection, initialised. Descriptors are made by the helpers below. What the fixture made is
// destroyed after the test.
#include "Game/LevelCatalog/Descriptors/LevelDescriptor.h"
#include "Game/LevelCatalog/Descriptors/SideDescriptor.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/Tests/SaveStoreFixture.h"

#include <initializer_list>
#include <string>

namespace GameTests
{
inline Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

inline Ref<System::Collections::Generic::List<System::String>> Ids(std::initializer_list<const char*> ids)
{
    Ref<System::Collections::Generic::List<System::String>> list = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    for (const char* id : ids)
        list->Add(Text(id));
    return list;
}

inline Ref<Brenvik::CatalogDescriptor> LevelOf(const char* id, const char* key, int32_t kind, std::initializer_list<const char*> prerequisites = {})
{
    return ScriptRuntime::New<Brenvik::LevelDescriptor>(Text(id), Text(std::string("source of ") + id), Text(key), Ids(prerequisites), kind);
}

inline Ref<Brenvik::CatalogDescriptor> SideOf(const char* id, const char* key, std::initializer_list<const char*> prerequisites = {})
{
    return ScriptRuntime::New<Brenvik::SideDescriptor>(Text(id), Text(std::string("source of ") + id), Text(key), Ids(prerequisites));
}

// A descriptor of neither class.
inline Ref<Brenvik::CatalogDescriptor> PlainOf(const char* id, const char* key)
{
    return ScriptRuntime::New<Brenvik::CatalogDescriptor>(Text(id), Text(id), Text(key), Ids({}));
}

class CatalogSceneFixture : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        m_Save = NewStore(m_Folder + "/progress.save");
        m_Store = ScriptRuntime::New<Brenvik::LevelProgressStore>(m_Save);
        Brenvik::LevelProgressStore::set_Instance(m_Store);
        m_Object = Make("catalog");
        m_List = m_Object->AddComponent<Brenvik::LevelList>();
        m_Tracker = m_Object->AddComponent<Brenvik::HighestLevelTracker>();
        m_View = m_Object->AddComponent<Brenvik::LevelGroupView>();
    }
    void TearDown() override
    {
        SaveStoreFixture::TearDown();
        Brenvik::LevelProgressStore::set_Instance(Ref<Brenvik::LevelProgressStore>());
    }
    // Adds the catalogue (and the selection) over the descriptors and runs frames until both initialised.
    void Build(std::initializer_list<Ref<Brenvik::CatalogDescriptor>> descriptors)
    {
        for (const Ref<Brenvik::CatalogDescriptor>& descriptor : descriptors)
            m_List->Add(descriptor);
        m_Catalog = m_Object->AddComponent<Brenvik::LevelCatalog>();
        m_Selection = m_Object->AddComponent<Brenvik::LevelSelection>();
        for (int frame = 0; frame < 50 && (m_Catalog->get_Status() != 2 || m_Selection->get_Status() != 2); ++frame)
            RunFrame();
        ASSERT_EQ(m_Catalog->get_Status(), 2);
        ASSERT_EQ(m_Selection->get_Status(), 2);
    }
    Ref<Brenvik::CatalogEntry> Entry(const char* id)
    {
        for (int32_t i = 0; i < m_Catalog->allEntries->Count(); ++i)
        {
            Ref<Brenvik::CatalogEntry> entry = (*m_Catalog->allEntries)[i];
            if (!entry.IsNull() && entry->id->ToUtf8() == id)
                return entry;
        }
        ADD_FAILURE() << "no entry " << id;
        return {};
    }
    Ref<Brenvik::LevelGroup> Group(int32_t number) { return (*m_Catalog->groups)[number - 1]; }
    void Solve(const char* id, int32_t status) { m_Store->SetStatus(Text(id), status, true); }

    Ref<Brenvik::SaveGameStore> m_Save;
    Ref<Brenvik::LevelProgressStore> m_Store;
    Ref<QuarnEngine::GameObject> m_Object;
    Ref<Brenvik::LevelList> m_List;
    Ref<Brenvik::HighestLevelTracker> m_Tracker;
    Ref<Brenvik::LevelGroupView> m_View;
    Ref<Brenvik::LevelCatalog> m_Catalog;
    Ref<Brenvik::LevelSelection> m_Selection;
};
} // namespace GameTests
