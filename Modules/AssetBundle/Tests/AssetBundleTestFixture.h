#pragma once
// What every bundle test starts from: a fresh persistent manager, the module's interface installed
// (unless one is already), a temporary folder for the bundle files it writes, and the log captured;
// at the end, no object loaded from a file may be left alive.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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
        EXPECT_EQ(ObjectsFromFiles(), "") << "objects loaded from a file outlive the test";
        CleanupPersistentManager();
        SetIAssetBundle(m_SavedInterface);
    }

    // The live objects that carry a persistent manager's instance IDs (positive: those of objects
    // loaded from files), by class and name. The next test's manager hands the same IDs out again, so
    // such an object would take the place of one that test loads: that one is never registered, the
    // unload destroys the stale one instead, and the loaded one leaks.
    static std::string ObjectsFromFiles()
    {
        dynamic_array<int32_t> live(kMemTempAlloc);
        FindInstanceIDsOfType(Object::GetTypeStatic(), live, true);
        std::string names;
        for (const int32_t instanceID : live)
            if (const Object* object = instanceID > 0 ? FindLiveObject(instanceID) : nullptr)
                names += std::string(object->GetClassName()) + " '" + object->GetName() + "' ";
        return names;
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
