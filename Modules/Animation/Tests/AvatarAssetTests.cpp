// The avatar asset: its queries over the constant it holds, the human description's defaults,
// stored bytes and version rules, the repair of the human skeleton index, writing without a constant,
// and the message its users hear after it loads and before it goes.
#include "Modules/Animation/Assets/Avatar.h"

#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/BlobTransferTestSupport.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace AvatarAssetTests
{
using AnimationClipTests::MotionUserProbe;

// Deleter for the Owned alias below: an object a test makes is handed to DestroySingleObject when
// its scope ends, also when a failed ASSERT leaves the test early.
struct Destroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer>;
// Wraps the raw pointer at once, so the caller holds sole ownership. The user test at the end
// calls Object::Produce directly instead, because it has to destroy the avatar at a chosen moment.
template <class T> Owned<T> Produce()
{
    return Owned<T>(Object::Produce<T>());
}

// A constant in the avatar's own allocator: an avatar skeleton of avatarNodes nodes (IDs 100 + i)
// and, when humanNodes is not negative, a human whose skeleton has that many nodes (IDs 100 + 2i).
kinetra::AvatarConstant* GiveConstant(Avatar& avatar, uint32_t avatarNodes, int32_t humanNodes, int32_t rootMotionBone)
{
    // Skeletons, human and constant all come from this one allocator, and the avatar receives the
    // constant only after the parts are linked. Callers use the returned pointer for looking and
    // never release it.
    kinetra::RuntimeBaseAllocator& allocator = avatar.GetBlobAllocator();
    kinetra::AvatarConstant* constant = kinetra::memory::NewRecord<kinetra::AvatarConstant>(allocator);
    kinetra::Skeleton* skeleton = kinetra::BuildSkeleton(avatarNodes, 0, allocator);
    // Four nodes get IDs 100, 101, 102, 103. Human IDs go up by two, so human node i matches
    // avatar node 2i as long as 2i is below avatarNodes; beyond that it has no partner.
    for (uint32_t i = 0; i < avatarNodes; ++i)
        skeleton->m_ID[i] = 100 + i;
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_RootMotionBoneIndex = rootMotionBone;
    // Zero and a negative count differ: 0 makes a human with an empty skeleton, while -1 leaves
    // m_Human unset.
    if (humanNodes >= 0)
    {
        kinetra::Human* human = kinetra::CreateHuman(allocator);
        kinetra::Skeleton* humanSkeleton = kinetra::BuildSkeleton(static_cast<uint32_t>(humanNodes), 0, allocator);
        for (int32_t i = 0; i < humanNodes; ++i)
            humanSkeleton->m_ID[i] = 100 + 2 * static_cast<uint32_t>(i);
        human->m_Skeleton.Set(humanSkeleton);
        constant->m_Human.Set(human);
    }
    // The tests read and change the constant through the returned pointer afterwards, so they
    // depend on the avatar holding this very record.
    avatar.SetAvatarConstant(constant, 0);
    return constant;
}

// Copies the serialized bytes into a plain vector, so that ranges of it can be compared with
// expected vectors.
std::vector<uint8_t> Written(HumanDescription& description)
{
    ByteBuffer bytes(kMemTest);
    WriteValue(description, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The expected bytes of a stored 32-bit integer, in the byte order of the machine running the
// test.
std::vector<uint8_t> Int32(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

TEST(Avatar, AnswersItsQueriesFromTheConstantItHolds)
{
    Owned<Avatar> fresh = Produce<Avatar>();
    // Without a constant the queries must answer no instead of reaching through a null pointer.
    EXPECT_FALSE(fresh->IsValid());
    EXPECT_FALSE(fresh->IsHuman());
    EXPECT_FALSE(fresh->HasRootMotionBone());
    EXPECT_EQ(fresh->GetAvatarConstant(), nullptr);
    const HumanDescription& description = fresh->GetHumanDescription();
    for (float twist : {description.m_ArmTwist, description.m_ForeArmTwist, description.m_UpperLegTwist,
                        description.m_LegTwist})
        EXPECT_EQ(twist, 0.5f);
    // Compared as bit patterns, so a default that is off in its last bit fails too.
    EXPECT_EQ(std::bit_cast<uint32_t>(description.m_ArmStretch), 0x3D4CCCCDu);
    EXPECT_EQ(std::bit_cast<uint32_t>(description.m_LegStretch), 0x3D4CCCCDu);
    EXPECT_EQ(description.m_GlobalScale, 1.0f);
    EXPECT_TRUE(description.m_SkeletonHasParents);
    EXPECT_FALSE(description.m_HasTranslationDoF || description.m_HasExtraRoot);

    struct Case
    {
        const char* name;
        int32_t humanNodes; // -1: no human
        int32_t rootMotionBone;
        bool human, rootMotion;
    };
    // Two rules meet here. A human counts only when its skeleton has nodes, and a root-motion bone
    // counts only while the avatar is not human: bone 3 gives true with 0 human nodes but false
    // with 2.
    const Case cases[] = {
        {"generic with root-motion bone 3", -1, 3, false, true},
        {"generic without one", -1, -1, false, false},
        {"a human with an empty skeleton and bone 3", 0, 3, false, true},
        {"a human with an empty skeleton and no bone", 0, -1, false, false},
        {"a human", 2, 3, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Owned<Avatar> avatar = Produce<Avatar>();
        // With four avatar nodes, bone index 3 is the last node, so it is in range in the cases
        // that use it. Validity must hold in each case, human or not.
        GiveConstant(*avatar, 4, c.humanNodes, c.rootMotionBone);
        EXPECT_TRUE(avatar->IsValid());
        EXPECT_EQ(avatar->IsHuman(), c.human);
        EXPECT_EQ(avatar->HasRootMotionBone(), c.rootMotion);
    }
}

TEST(Avatar, RebuildsOnlyAHumanSkeletonIndexOfTheWrongLength)
{
    Owned<Avatar> avatar = Produce<Avatar>();
    kinetra::AvatarConstant* constant = GiveConstant(*avatar, 4, 3, -1);
    // Human IDs 100, 102, 104 against avatar IDs 100 .. 103.
    avatar->CheckConsistency();
    // An ASSERT, since the lines below index the array and must not run on a shorter one.
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 3u);
    // ID 100 sits at avatar node 0 and 102 at node 2; 104 lies past the last avatar ID, 103, and
    // so gets -1.
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[0], 0);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[1], 2);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[2], -1);

    // A rebuild would put -1 back here, so the 3 surviving shows that the content was not
    // recomputed.
    constant->m_HumanSkeletonIndexArray[2] = 3; // right length: trusted as it is
    // The address is kept as well, to catch a rebuild into fresh memory.
    const int32_t* kept = constant->m_HumanSkeletonIndexArray.Get();
    avatar->CheckConsistency();
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray.Get(), kept);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[2], 3);

    Owned<Avatar> generic = Produce<Avatar>();
    kinetra::AvatarConstant* none = GiveConstant(*generic, 4, -1, -1);
    // With no human there is nothing to index, so the array must stay null after the check.
    generic->CheckConsistency();
    EXPECT_TRUE(none->m_HumanSkeletonIndexArray.IsNull());
}

TEST(Avatar, WritesADefaultConstantWhenItHasNoneAndKeepsIt)
{
    Owned<Avatar> avatar = Produce<Avatar>();
    ByteBuffer bytes(kMemTest);
    // Writing changes the object here: the avatar had no constant before this call and holds one
    // after it, which is why the pointer is fetched only afterwards.
    WriteObject(*avatar, bytes);
    const kinetra::AvatarConstant* written = avatar->GetAvatarConstant();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(written->m_RootMotionBoneX.q, kinetra::QuaternionIdentity());
    EXPECT_EQ(written->m_RootMotionBoneX.s, (kinetra::float4{1, 1, 1, 1}));
    EXPECT_GT(avatar->GetAvatarSize(), 0u);

    // What was written reads back, and writes again to the same bytes.
    avatar->AddName(7, "Hips");
    ByteBuffer named(kMemTest);
    WriteObject(*avatar, named);
    Owned<Avatar> read = Produce<Avatar>();
    // The returned count equals the buffer's size, so the read stopped exactly at the end of what
    // was written.
    EXPECT_EQ(ReadObject(*read, named), named.size());
    ASSERT_NE(read->GetAvatarConstant(), nullptr);
    EXPECT_EQ(read->GetStringFromID(7), "Hips");
    ByteBuffer again(kMemTest);
    WriteObject(*read, again);
    // Comparing the second writing byte for byte also covers fields that have no check of their
    // own above.
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(named.begin(), named.end()));
}

TEST(Avatar, DescribesItsStoredFieldsInOrder)
{
    Owned<Avatar> avatar = Produce<Avatar>();
    // One skeleton bone is added while the human bone list stays empty; the vector count at the
    // end reckons with both element types.
    avatar->GetHumanDescription().m_Skeleton.push_back(SkeletonBone{});
    TypeTree tree;
    GenerateObjectTree(*avatar, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(BlobTransferTestSupport::TypedChildren(root),
              (std::vector<std::string>{"string m_Name", "unsigned int m_AvatarSize", "AvatarConstant m_Avatar",
                                        "map m_TOS", "HumanDescription m_HumanDescription"}));
    const TypeTreeIterator description = BlobTransferTestSupport::NamedChild(root, "m_HumanDescription");
    EXPECT_EQ(description.GetNode().m_Version, 3);
    EXPECT_EQ(BlobTransferTestSupport::NamedChild(root, "m_Avatar").GetNode().m_Version, 3);
    // Every Vector3f node is compact, as the runtime's float3 nodes are.
    int vectors = 0;
    // Walks the flat node array, so a vector is found at whatever depth it is nested.
    for (uint32_t i = 0; i < tree.GetData().m_Nodes.size(); ++i)
    {
        const TypeTreeIterator node(&tree.GetData(), i);
        if (strcmp(node.Type(), "Vector3f") != 0)
            continue;
        ++vectors;
        EXPECT_NE(node.GetNode().m_MetaFlag & kMetaCompactValue, 0u) << node.Name();
    }
    // The lower bound keeps the loop from passing merely because it met no vector at all.
    EXPECT_GE(vectors, 5) << "a human bone's limit has three, a skeleton bone two";
}

TEST(HumanDescription, WritesItsPaddingAsTheStreamedFormSays)
{
    HumanDescription empty;
    // The sum is 4 + 4 + 32 + 4 + 4 = 48 bytes. The flags therefore start at byte 44 and the
    // padding is byte 47, which the checks below address from the end.
    const std::vector<uint8_t> bytes = Written(empty);
    // Two zero counts side by side, 8 floats, an empty name, 3 flags and one padding byte.
    ASSERT_EQ(bytes.size(), 4u + 4u + 8 * 4u + 4u + 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(bytes[bytes.size() - 4], 0); // m_HasTranslationDoF
    EXPECT_EQ(bytes[bytes.size() - 2], 1); // m_SkeletonHasParents
    EXPECT_EQ(bytes[bytes.size() - 1], 0); // padding

    struct Case
    {
        const char* boneName;
        size_t padding;
    };
    // Five characters need three bytes to reach a multiple of four, four characters need none. The
    // second case catches padding that is added even when the length is already aligned.
    for (const Case& c : {Case{"Spine", 3}, Case{"Hips", 0}})
    {
        SCOPED_TRACE(c.boneName);
        HumanDescription description;
        ::HumanBone bone;
        bone.m_BoneName = c.boneName;
        bone.m_HumanName = "Hips";
        description.m_Human.push_back(bone);
        // For Spine: the bone count is at byte 0, the name's length at 4, its characters at 8 to
        // 12, padding at 13 to 15, the human name's length at 16 and its characters at 20. The
        // total is 48 + 4 + 5 + 3 + 8 + 44 = 112 bytes; for Hips it is 108.
        const std::vector<uint8_t> written = Written(description);
        const size_t length = strlen(c.boneName);
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 4), Int32(1));
        EXPECT_EQ(std::vector<uint8_t>(written.begin() + 4, written.begin() + 8), Int32(static_cast<int32_t>(length)));
        for (size_t i = 0; i < c.padding; ++i)
            EXPECT_EQ(written[8 + length + i], 0) << i;
        // The human name follows at once: its length, then its bytes.
        const size_t next = 8 + length + c.padding;
        EXPECT_EQ(std::vector<uint8_t>(written.begin() + next, written.begin() + next + 4), Int32(4));
        EXPECT_EQ(memcmp(written.data() + next + 4, "Hips", 4), 0);
        // The limit: 10 floats and a flag padded to 4.
        EXPECT_EQ(written.size(), bytes.size() + 4 + length + c.padding + 8 + 44);
    }
}

TEST(HumanDescription, AppliesTheRulesOfOlderVersionsWhenRead)
{
    struct Case
    {
        const char* name;
        int16_t version;
        float globalScale;
        bool hasParents;
    };
    // A global scale of 0 for the older versions is neither the stored 2.5 nor the default 1, so
    // it can only come from the version rule.
    const Case cases[] = {
        {"version 3 keeps what was stored", 3, 2.5f, true},
        {"version 2 has no global scale", 2, 0.0f, true},
        {"version 1 has no parents either", 1, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanDescription stored;
        // Both stored values differ from their defaults, 1 and 0.5, so a field that was not read
        // at all cannot pass as one that was.
        stored.m_GlobalScale = 2.5f;
        stored.m_ArmTwist = 0.25f;
        TypeTree tree;
        GenerateValueTree(stored, tree);
        ASSERT_EQ(tree.GetData().m_Nodes[0].m_Version, HumanDescription::kVersion);
        // Only the version label in the tree changes. The bytes and the field nodes stay those of
        // the current version, so a different result is the work of the version rules alone.
        tree.GetData().m_Nodes[0].m_Version = c.version;
        ByteBuffer bytes(kMemTest);
        WriteValue(stored, bytes);
        HumanDescription read;
        SafeReadValue(read, tree, bytes);
        EXPECT_EQ(read.m_ArmTwist, 0.25f);
        EXPECT_EQ(read.m_GlobalScale, c.globalScale);
        EXPECT_EQ(read.m_SkeletonHasParents, c.hasParents);
    }
}

TEST(Avatar, TellsEveryUserAfterLoadAndBeforeDestruction)
{
    // Both probes outlive the avatar, which is destroyed by hand below, so their counters can
    // still be read after its last message.
    Owned<MotionUserProbe> first = Produce<MotionUserProbe>();
    Owned<MotionUserProbe> second = Produce<MotionUserProbe>();
    Avatar* avatar = Object::Produce<Avatar>();
    avatar->AddUser(*first);
    avatar->AddUser(*second);
    // Adding the first probe again must not make it a second entry, or it would hear each message
    // twice.
    avatar->AddUser(*first);
    EXPECT_EQ(avatar->GetUserCount(), 2u);
    avatar->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_EQ(first->avatarModified, 1);
    EXPECT_EQ(second->avatarModified, 1);
    // The counters go from 1 to 2: one message came after the load, the other comes from this
    // destruction.
    DestroySingleObject(avatar);
    EXPECT_EQ(first->avatarModified, 2);
    EXPECT_EQ(second->avatarModified, 2);
}
} // namespace AvatarAssetTests
