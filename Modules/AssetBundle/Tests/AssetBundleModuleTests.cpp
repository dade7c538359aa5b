/*
 * Takes one module through registration, initialisation and clean-up, checking at each step
 * whether the global bundle interface can be reached and that the bundle file system has taken its
 * prefix.
 */
#include "Modules/AssetBundle/AssetBundleModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

#include <gtest/gtest.h>

TEST(AssetBundleModule, RegistersTheBundlePrefixWhileInitialisedAndWithdrawsItAtCleanUp)
{
    // Modules still initialised by an earlier test in the same process would make the null check
    // below fail.
    CleanupModules();
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    RegisterModule_AssetBundle();
    ASSERT_NE(FindModule("AssetBundle"), nullptr);
    EXPECT_EQ(GetIAssetBundle(), nullptr); // registered, still uninitialised
    InitializeModules();
    ASSERT_NE(GetIAssetBundle(), nullptr);
    EXPECT_STREQ(GetIAssetBundle()->GetArchivePrefix(), "archive:/");
    AssetBundleFileSystem* handler = GetAssetBundleFileSystem();
    ASSERT_NE(handler, nullptr);
    EXPECT_STREQ(handler->GetPrefix().c_str(), "archive:/");
    CleanupModules();
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    // The file system, once made, stays until the process's clean-up.
    EXPECT_EQ(GetAssetBundleFileSystem(), handler);
}
