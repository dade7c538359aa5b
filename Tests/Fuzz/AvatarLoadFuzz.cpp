// An avatar asset's stored form from a data file (its constant, name table and human description):
// read through the converting reader from a stored type tree and data that both come from outside,
// then through the streamed reader on the same bytes. Checks that nothing crashes, hangs or reads
// outside the data; that the description's lists are no longer than the bytes could hold; that the
// consistency check leaves a human skeleton index of the human skeleton's length; and that the
// queries, waking and the destruction's message then run.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AvatarLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    if (TransferNameConversions* renames = TransferNameConversions::Get())
        kinetra::RegisterAvatarNameConversions(*renames);
}

void CheckAvatar(Avatar& avatar, const StoredObjectFuzz::StoredInput& input)
{
    const size_t bytes = input.bytes.size();
    const HumanDescription& description = avatar.GetHumanDescription();
    FUZZ_CHECK(description.m_Human.size() <= bytes && description.m_Skeleton.size() <= bytes);
    avatar.CheckConsistency();
    if (const kinetra::AvatarConstant* constant = avatar.GetAvatarConstant())
    {
        const kinetra::Human* human = constant->m_Human.Get();
        const kinetra::Skeleton* skeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
        if (skeleton != nullptr && skeleton->m_Count > 0)
            FUZZ_CHECK(constant->m_HumanSkeletonIndexCount == skeleton->m_Count);
        for (uint32_t i = 0; i < constant->m_SkeletonNameIDCount; ++i)
            avatar.GetStringFromID(constant->m_SkeletonNameIDArray[i]);
    }
    avatar.IsValid();
    avatar.IsHuman();
    avatar.HasRootMotionBone();
    avatar.AwakeFromLoad(AwakeFromLoadMode::Default);
}

void ReadBoth(const StoredObjectFuzz::StoredInput& input)
{
    StoredObjectFuzz::ReadBothWays<Avatar>(input, [&input](Avatar& avatar) { CheckAvatar(avatar, input); });
}
} // namespace AvatarLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    AvatarLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    AvatarLoadFuzz::ReadBoth(input);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    AvatarLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;

    // A humanoid of five nodes with names, a description of two bones and a reference skeleton.
    Avatar* avatar = Object::Produce<Avatar>();
    avatar->SetName("Hero");
    AnimationDataWriter::AvatarDescription humanoid;
    humanoid.nodeNames = {"Root", "Hips", "Spine", "Chest", "Head"};
    humanoid.humanToAvatar = {1, 2, -1, 4};
    kinetra::AvatarConstant* constant = AnimationDataWriter::WriteAvatar(humanoid, avatar->GetBlobAllocator());
    avatar->SetAvatarConstant(constant, 0);
    for (const std::string& name : humanoid.nodeNames)
        avatar->AddName(AnimationDataWriter::NameID(name), name.c_str());
    HumanDescription& description = avatar->GetHumanDescription();
    for (const char* bone : {"Hips", "Spine"})
    {
        ::HumanBone human;
        human.m_BoneName = bone;
        human.m_HumanName = bone;
        description.m_Human.push_back(human);
        SkeletonBone skeleton;
        skeleton.m_Name = bone;
        skeleton.m_ParentName = "Root";
        description.m_Skeleton.push_back(skeleton);
    }
    description.m_RootMotionBoneName = "Hips";
    TypeTree typeTree;
    Bytes stored;
    DescribeAndWrite(*avatar, typeTree, stored);
    ok = WriteSeed(folder, "seed-humanoid", MakeSeed(typeTree, stored)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(typeTree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(typeTree, stored, {}, 1)) && ok;
    // After the name ("Hero": 4 + 4 bytes) and the blob size: the avatar skeleton's node count.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 12, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(typeTree, huge)) && ok;
    DestroySingleObject(avatar);

    // No constant: a whole default one is written.
    Avatar* empty = Object::Produce<Avatar>();
    TypeTree emptyTree;
    Bytes emptyStored;
    DescribeAndWrite(*empty, emptyTree, emptyStored);
    ok = WriteSeed(folder, "seed-empty", MakeSeed(emptyTree, emptyStored)) && ok;
    DestroySingleObject(empty);
    return ok ? 0 : 1;
}
#endif
