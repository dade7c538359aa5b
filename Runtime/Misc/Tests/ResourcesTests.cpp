// Built-in resources found by name and class (and the refusal when the default resource file is
// absent), and counted asset references keeping assets through an unload.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AssetReference.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

TEST(BuiltinResources, LookupLogsAndGivesNullWhenTheDefaultResourceFileIsAbsent)
{
    LogCapture log;
    ClearBuiltinResources();
    if (!AreBuiltinResourcesReady())
    {
        // Before the table is filled only "Soft.psd" is looked up (and fails); others stay silent.
        EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Arial.ttf")), nullptr);
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Soft.psd")), nullptr);
        EXPECT_TRUE(log.HasEntryContaining("The resource Soft.psd could not be loaded from the resource file!"));
        log.Clear();
    }
    InitializeBuiltinResources();
    EXPECT_TRUE(AreBuiltinResourcesReady());
    EXPECT_EQ(GetBuiltinResourceCount(), 67u);
    // No class of the table's is part of this build and no default resource file exists here:
    // every lookup reports the name and gives null.
    EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Arial.ttf")), nullptr);
    EXPECT_TRUE(log.HasEntryContaining("The resource Arial.ttf could not be loaded from the resource file!"));
    EXPECT_EQ(GetBuiltinResourceInstanceID(Transform::GetTypeStatic(), "Arial.ttf"), 0);
    ClearBuiltinResources();
    EXPECT_EQ(GetBuiltinResourceCount(), 0u);
    // The ready flag stays: lookups after clearing still report.
    log.Clear();
    EXPECT_EQ(GetBuiltinResource(Transform::GetTypeStatic(), core::string("Cube.fbx")), nullptr);
    EXPECT_TRUE(log.HasEntryContaining("The resource Cube.fbx could not be loaded from the resource file!"));
}

TEST(AssetReference, CountsFollowHandlesWhenCopiedAssignedAndReleased)
{
    constexpr int32_t kID = 777001;
    {
        AssetReference a(kID);
        AssetReference b(a);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 2);
        b = a; // same ID: no change
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 2);
        AssetReference other(kID + 1);
        b = other;
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 1);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID + 1), 2);
    }
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID), 0);
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(kID + 1), 0);
}

TEST(AssetReference, HeldAssetSurvivesUnloadUntilEveryHandleLetsGo)
{
    EnsureComponentTestModule();
    TestAsset* asset = Object::Produce<TestAsset>();
    asset->SetIsPersistent(true);
    const int32_t id = asset->GetInstanceID();
    {
        AssetReference first(id);
        {
            AssetReference second(id);
            GarbageCollectSharedAssets(true, false);
            EXPECT_EQ(FindLiveObject(id), asset);
        }
        GarbageCollectSharedAssets(true, false);
        EXPECT_EQ(FindLiveObject(id), asset);
    }
    GarbageCollectSharedAssets(true, false);
    EXPECT_EQ(FindLiveObject(id), nullptr);
}
