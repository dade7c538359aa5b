#pragma once
// A scene with a temporary folder for save files, and save game stores on objects of their own: inactive
// ones that the test loads itself (no initialisation runs), or active ones that initialise when frames run.
// What the test made is destroyed after it, the folder removed and the pending image cleared.
#include "Game/Saves/SaveGameStore.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Tests/TestFolders.h"

#include <filesystem>
#include <stdlib.h>
#include <string>

namespace GameTests
{
// A store over the file on holder, which is made inactive first: nothing initialises the store, the test
// loads it.
inline Ref<Brenvik::SaveGameStore> AddInactiveSaveGameStore(const Ref<QuarnEngine::GameObject>& holder, const std::string& path)
{
    holder->SetActive(false);
    Ref<Brenvik::SaveGameStore> store = holder->AddComponent<Brenvik::SaveGameStore>();
    store->filePath = System::String::FromUtf8(path);
    return store;
}

class SaveStoreFixture : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        std::string folder = TestFolders::TemporaryFolder() + "/save-game-store-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        m_Path = m_Folder + "/progress.sav";
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        Brenvik::SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>>());
        std::filesystem::remove_all(m_Folder);
    }
    // A store over the file, on an inactive object (path empty: the fixture's file).
    Ref<Brenvik::SaveGameStore> NewStore(const std::string& path = {})
    {
        return AddInactiveSaveGameStore(Make("save game store"), path.empty() ? m_Path : path);
    }
    // The store's object made active: it wakes, and initialises as frames run.
    static void Activate(const Ref<Brenvik::SaveGameStore>& store) { store->get_gameObject()->SetActive(true); }

    std::string m_Folder;
    std::string m_Path;
};
} // namespace GameTests
