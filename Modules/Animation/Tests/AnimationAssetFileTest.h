#pragma once
// The fixture of tests that write animation assets to files and load them as the player does: the
// animation script image, a temporary folder of their own, the read manager and the persistent manager.
// Every object Load made is destroyed at the end, and the folder removed.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

template <class Asset> class AnimationAssetFileTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    explicit AnimationAssetFileTest(const char* folderPrefix)
        : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}), m_FolderPrefix(folderPrefix)
    {
    }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        std::string pattern = TestFolders::TemporaryFolder() + "/" + m_FolderPrefix + "-XXXXXX";
        const char* folder = mkdtemp(pattern.data());
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        for (int32_t id : m_Loaded)
            if (Object* object = FindLiveObject(id))
                DestroySingleObject(object);
        CleanupPersistentManager();
        CleanupAsyncReadManager();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
        ScriptAPIFixture::TearDown();
    }

    // Object 1 of the file, loaded on first use.
    Asset* Load(const std::string& path)
    {
        const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 1);
        m_Loaded.push_back(id);
        return PPtr<Asset>(id);
    }

    std::string m_FolderPrefix;
    std::string m_Folder;
    std::vector<int32_t> m_Loaded;
};
