// PreloadData's stored layout: the name, the asset references, the bundle dependencies and the
// explicit-layout flag, each aligned as stored, and the asset list handed out as instance IDs.
#include "Runtime/BaseClasses/Serialize/PreloadData.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

TEST(PreloadData, StoresDependenciesAndFlagAfterTheAlignedAssetList)
{
    PreloadData* written = CreateTestObject<PreloadData>();
    written->SetName("P");
    written->GetAssets().push_back(PPtr<Object>());
    written->GetDependencies().push_back(core::string("a"));
    written->SetExplicitDataLayout(true);
    ByteBuffer bytes;
    WriteObject(*written, bytes);
    // name 4 + 1 (padded to 8), assets 4 + 12, dependencies 4 + 4 + 1 (padded to 12), flag 1.
    EXPECT_EQ(bytes.size(), 8u + 16u + 12u + 1u);

    PreloadData* read = CreateTestObject<PreloadData>();
    EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
    ASSERT_EQ(read->GetDependencies().size(), 1u);
    EXPECT_EQ(read->GetDependencies()[0], "a");
    EXPECT_TRUE(read->GetExplicitDataLayout());
    EXPECT_EQ(read->GetAssets().size(), 1u);
    DestroySingleObject(written);
    DestroySingleObject(read);
}

TEST(PreloadData, GetAssetsReplacesTheListWithInstanceIDsInStoredOrder)
{
    PreloadData* data = CreateTestObject<PreloadData>();
    PreloadData* first = CreateTestObject<PreloadData>();
    PreloadData* second = CreateTestObject<PreloadData>();
    data->GetAssets().push_back(PPtr<Object>(second));
    data->GetAssets().push_back(PPtr<Object>(first));
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(99);
    data->GetAssets(ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], second->GetInstanceID());
    EXPECT_EQ(ids[1], first->GetInstanceID());
    for (PreloadData* object : {data, first, second})
        DestroySingleObject(object);
}
