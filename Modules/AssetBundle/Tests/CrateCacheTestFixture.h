#pragma once
// Bundle tests over a bundle cache: a temporary Library folder as the application's, which the cache
// takes its folder from, and the crate bundle written by the archive writer into the test's folder,
// its bytes kept for the test to feed or serve. At the end the preload manager and the cache go and the
// application's folders are reset.
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class CrateCacheTestFixture : public AssetBundleTestFixture
{
protected:
    void SetUp() override
    {
        AssetBundleTestFixture::SetUp();
        m_Library = m_Folder / "Library";
        ASSERT_TRUE(CreateDirectoryRecursive(m_Library.c_str()));
        ApplicationFolderPaths folders;
        folders.libraryPath = m_Library.c_str();
        SetApplicationFolders(folders);
        const CrateBundle crates;
        std::string error;
        ASSERT_TRUE(WriteAssetBundle(m_Folder / "crates", crates.Describe("crates"), &error)) << error;
        std::ifstream in(m_Folder / "crates", std::ios::binary);
        m_Bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupCachingManager();
        ResetApplicationFolders();
        AssetBundleTestFixture::TearDown();
    }

    std::string m_Library;
    std::vector<uint8_t> m_Bytes;
};
