#pragma once
// What every bundle test starts from: a fresh persistent manager, the module's interface installed
// (unless one is already), a temporary folder for the bundle files it writes, and the log captured.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

class AssetBundleTestFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        InitPathNamePersistentManager();
        m_SavedInterface = GetIAssetBundle();
        if (m_SavedInterface == nullptr)
            SetIAssetBundle(&s_Interface);
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        SetIAssetBundle(m_SavedInterface);
    }

    static int CountEntries(const LogCapture& log, LogType type)
    {
        int count = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            count += entry.type == type ? 1 : 0;
        return count;
    }

    static inline AssetBundleInterfaceImpl s_Interface;
    FileSystemTestSupport::TemporaryFolder m_Folder;
    IAssetBundle* m_SavedInterface = nullptr;
    LogCapture m_Log;
};
