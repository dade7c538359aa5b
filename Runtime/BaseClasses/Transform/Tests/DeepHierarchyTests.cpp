// Hierarchies a hundred thousand levels deep: activation and deactivation reach the leaf, so do a message
// and a search by name, the references of the top reach every link, world placement follows the top, a
// loaded chain is checked and woken, and destroying the top takes every link. Each walk over such a tree
// runs in a loop of its own (a call per level would overflow the stack), and building, moving or checking
// it costs each level a bounded share (a walk over every ancestor per level would take hours).
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace DeepHierarchyTestsCpp
{
using Events = std::vector<std::string>;

Events Starting(const Events& events, const std::string& prefix)
{
    Events out;
    for (const std::string& e : events)
    {
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e);
    }
    return out;
}

size_t CountLive(const std::vector<int32_t>& instanceIDs)
{
    size_t live = 0;
    for (int32_t id : instanceIDs)
        live += FindLiveObject(id) != nullptr ? 1 : 0;
    return live;
}

using namespace StreamedTransform;
} // namespace DeepHierarchyTestsCpp

using GameObjectDeepHierarchyTest = TransformTest;

TEST_F(GameObjectDeepHierarchyTest, ActivityReachesTheLeafAndDestroyTakesEveryLinkWhenAHundredThousandDeep)
{
    using namespace DeepHierarchyTestsCpp;
    std::vector<GameObject*> chain = MakeDeepChain(kDeepChainLength);
    GameObject& top = *chain.front();
    GameObject& middle = *chain[kDeepChainLength / 2];
    GameObject& leaf = *chain.back();
    Add<RecorderComponent>(top, "Top");
    Add<RecorderComponent>(leaf, "Leaf");
    TakeEvents();
    EXPECT_FALSE(leaf.IsActive());

    top.Activate();
    EXPECT_TRUE(leaf.IsActive());
    EXPECT_EQ(Starting(TakeEvents(), "Awake"), (Events{"Awake8:Leaf", "Awake8:Top"}));

    middle.Deactivate(DeactivateOperation::Normal);
    EXPECT_FALSE(leaf.IsActive());
    EXPECT_TRUE(top.IsActive());
    EXPECT_EQ(TakeEvents(), Events{"Deactivate:Leaf"});
    middle.Activate();
    EXPECT_TRUE(leaf.IsActive());
    EXPECT_EQ(TakeEvents(), Events{"Awake8:Leaf"});

    top.SetActive(false);
    EXPECT_FALSE(leaf.IsActive());
    EXPECT_EQ(TakeEvents(), (Events{"Deactivate:Leaf", "Deactivate:Top"})) << "children first";
    top.SetActive(true);
    TakeEvents();

    std::vector<int32_t> instanceIDs;
    for (GameObject* link : chain)
    {
        instanceIDs.push_back(link->GetInstanceID());
        instanceIDs.push_back(link->QueryTransform()->GetInstanceID());
    }
    // What the top reaches through followed references (as kept scenes are collected): every link, its
    // transform and the two recorders.
    std::set<int32_t> reached;
    CollectReferencedObjects(top, reached);
    EXPECT_EQ(reached.size(), instanceIDs.size() + 2);
    EXPECT_EQ(reached.count(leaf.QueryTransform()->GetInstanceID()), 1u);

    EXPECT_EQ(DestroyObjectHighLevel(&top), 1);
    EXPECT_EQ(CountLive(instanceIDs), 0u);
    EXPECT_EQ(Starting(TakeEvents(), "WillDestroy"), (Events{"WillDestroy:Top", "WillDestroy:Leaf"}));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A message down the hierarchy and a search by name, each over the whole chain.
TEST_F(GameObjectDeepHierarchyTest, AMessageAndANameSearchReachTheLeafWhenAHundredThousandDeep)
{
    using namespace DeepHierarchyTestsCpp;
    std::vector<GameObject*> chain = MakeDeepChain(kDeepChainLength);
    GameObject& top = *chain.front();
    GameObject& leaf = *chain.back();
    leaf.SetName("Leaf");
    top.Activate();
    Add<RecorderComponent>(leaf, "Leaf");
    TakeEvents();

    MessageData data;
    top.QueryTransform()->SendMessageToHierarchy(kOnLayersChanged, data);
    EXPECT_EQ(TakeEvents(), Events{"OnLayersChanged:Leaf"});
    EXPECT_EQ(top.QueryTransform()->FindDescendantByName("Leaf"), leaf.QueryTransform());
    EXPECT_EQ(top.QueryTransform()->FindDescendantByName("Nowhere"), nullptr);

    EXPECT_EQ(DestroyObjectHighLevel(&top), 1);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

using TransformDeepHierarchyTest = TransformTest;

TEST_F(TransformDeepHierarchyTest, TheLeafFollowsTheTopAndARehungHalfWhenAHundredThousandDeep)
{
    std::vector<GameObject*> chain = MakeDeepChain(kDeepChainLength);
    Transform& top = *chain.front()->QueryTransform();
    Transform& middle = *chain[kDeepChainLength / 2]->QueryTransform();
    Transform& leaf = *chain.back()->QueryTransform();
    const float last = static_cast<float>(kDeepChainLength - 1);
    EXPECT_EQ(leaf.GetPosition(), Vector3f(last, 0, 0));
    EXPECT_EQ(leaf.GetDepth(), static_cast<int32_t>(kDeepChainLength - 1));
    EXPECT_EQ(top.GetHierarchyTransformCount(), static_cast<int32_t>(kDeepChainLength));

    top.SetPosition(Vector3f(0, 5, 0));
    EXPECT_EQ(leaf.GetPosition(), Vector3f(last, 5, 0));
    top.SetRotation(AxisAngle(Vector3f(0, 0, 1), 90));
    EXPECT_TRUE(CompareApproximately(leaf.GetPosition(), Vector3f(0, last + 5, 0), 0.05f)) << leaf.GetPosition().x;
    EXPECT_TRUE(SameRotation(leaf.GetRotation(), top.GetRotation(), kTolerance));

    // The lower half rehung below the top, local values kept: it starts one step from the top.
    ASSERT_TRUE(middle.SetParent(&top, Transform::SetParentMode::LocalValuesStay));
    const float rehung = static_cast<float>(kDeepChainLength - kDeepChainLength / 2);
    EXPECT_TRUE(CompareApproximately(leaf.GetPosition(), Vector3f(0, rehung + 5, 0), 0.05f)) << leaf.GetPosition().y;
    EXPECT_EQ(leaf.GetDepth(), static_cast<int32_t>(kDeepChainLength - kDeepChainLength / 2));
    EXPECT_EQ(DescribeHierarchyFaults(top), "");
    // And made a root of its own, then hung back at the end of the upper half.
    ASSERT_TRUE(middle.SetParent(nullptr, Transform::SetParentMode::LocalValuesStay));
    EXPECT_EQ(DescribeHierarchyFaults(middle), "");
    ASSERT_TRUE(middle.SetParent(chain[kDeepChainLength / 2 - 1]->QueryTransform(),
                                 Transform::SetParentMode::LocalValuesStay));
    EXPECT_EQ(leaf.GetDepth(), static_cast<int32_t>(kDeepChainLength - 1));
    EXPECT_EQ(DescribeHierarchyFaults(top), "");
    EXPECT_TRUE(CompareApproximately(leaf.GetPosition(), Vector3f(0, last + 5, 0), 0.05f)) << leaf.GetPosition().y;

    EXPECT_EQ(DestroyObjectHighLevel(chain.front()), 1);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// Transforms read from data as a file lists them, each naming its father and its child: checked for
// father loops from the leaf up (each check could walk to the top) and woken together, as a load does.
TEST_F(TransformDeepHierarchyTest, ALoadedChainIsCheckedAndWokenWhenAHundredThousandDeep)
{
    using namespace DeepHierarchyTestsCpp;
    Transform* sample = MakeTransform("Father");
    MakeTransform("Child", sample);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*sample, layout);
    ASSERT_EQ(layout.size(), 80u);

    std::vector<Transform*> chain(kDeepChainLength);
    for (Transform*& link : chain)
        link = Object::Produce<Transform>();
    const float one = 1.0f;
    const int32_t noChildren = 0;
    for (size_t i = 0; i < kDeepChainLength; ++i)
    {
        ByteBuffer bytes(layout);
        PatchStreamedReference(bytes, 0, 0);
        PatchStreamedReference(bytes, kFatherOffset, i > 0 ? chain[i - 1]->GetInstanceID() : 0);
        if (i > 0)
            std::memcpy(bytes.data() + kPositionXOffset, &one, sizeof(one));
        if (i + 1 < kDeepChainLength)
        {
            PatchStreamedReference(bytes, kChildOffset, chain[i + 1]->GetInstanceID());
        }
        else
        {
            std::memcpy(bytes.data() + kChildCountOffset, &noChildren, sizeof(noChildren));
            bytes.erase(bytes.begin() + kChildOffset, bytes.begin() + kFatherOffset);
        }
        ReadObject(*chain[i], bytes);
    }
    for (size_t i = kDeepChainLength; i-- > 0;)
        chain[i]->CheckConsistency();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    Transform::RebuildTransformHierarchies(chain.data(), chain.size());
    for (size_t i = kDeepChainLength; i-- > 0;)
        chain[i]->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    Transform& top = *chain.front();
    EXPECT_EQ(top.GetTransformAccessUnsynced().hierarchy->slotCapacity, kDeepChainLength) << "one record, exact size";
    EXPECT_EQ(DescribeHierarchyFaults(top), "");
    EXPECT_EQ(chain.back()->GetPosition(), Vector3f(static_cast<float>(kDeepChainLength - 1), 0, 0));

    for (size_t i = kDeepChainLength; i-- > 0;)
        DestroySingleObject(chain[i]);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
