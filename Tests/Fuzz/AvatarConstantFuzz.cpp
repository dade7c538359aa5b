// An avatar's stored constant ("m_AvatarSize" and "m_Avatar") from a data file: read through the
// converting reader from a stored type tree and data that both come from outside, with the old field
// names registered, then through the streamed reader on the same bytes. Checks that nothing crashes,
// hangs or reads outside the data, that every array the read constant holds is no longer than the
// bytes could hold and can be walked to its end, and that the constant can be laid out as a blob.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/BlobRecordFuzz.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AvatarConstantFuzz
{
// The stored field as the object-reading helpers expect it.
struct StoredAvatar
{
    kinetra::AvatarConstantField field;

    MemLabelId GetMemoryLabel() const { return kMemTest; }
    template <class TransferFunction> void TransferAll(TransferFunction& transfer) { transfer.Transfer(field, "Base"); }
    void TransferSafeRead(SafeBinaryRead& transfer) { TransferAll(transfer); }
    void TransferRead(StreamedBinaryRead& transfer) { TransferAll(transfer); }
};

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

using BlobRecordFuzz::CheckArray;

void CheckSkeleton(const kinetra::Skeleton* skeleton, size_t bytes)
{
    if (skeleton == nullptr)
        return;
    CheckArray(skeleton->m_Node.Get(), skeleton->m_Count, bytes);
    CheckArray(skeleton->m_ID.Get(), skeleton->m_Count, bytes);
    CheckArray(skeleton->m_AxesArray.Get(), skeleton->m_AxesCount, bytes);
}

void CheckPose(const kinetra::SkeletonPose* pose, size_t bytes)
{
    if (pose != nullptr)
        CheckArray(pose->m_X.Get(), pose->m_Count, bytes);
}

void CheckAvatar(StoredAvatar& stored, size_t bytes)
{
    kinetra::AvatarConstant* avatar = stored.field.m_Avatar;
    if (avatar == nullptr)
        return;
    CheckSkeleton(avatar->m_AvatarSkeleton.Get(), bytes);
    CheckPose(avatar->m_AvatarSkeletonPose.Get(), bytes);
    CheckPose(avatar->m_DefaultPose.Get(), bytes);
    CheckArray(avatar->m_SkeletonNameIDArray.Get(), avatar->m_SkeletonNameIDCount, bytes);
    if (const kinetra::Human* human = avatar->m_Human.Get())
    {
        CheckSkeleton(human->m_Skeleton.Get(), bytes);
        CheckPose(human->m_SkeletonPose.Get(), bytes);
    }
    CheckArray(avatar->m_HumanSkeletonIndexArray.Get(), avatar->m_HumanSkeletonIndexCount, bytes);
    CheckArray(avatar->m_HumanSkeletonReverseIndexArray.Get(), avatar->m_HumanSkeletonReverseIndexCount, bytes);
    CheckSkeleton(avatar->m_RootMotionSkeleton.Get(), bytes);
    CheckPose(avatar->m_RootMotionSkeletonPose.Get(), bytes);
    CheckArray(avatar->m_RootMotionSkeletonIndexArray.Get(), avatar->m_RootMotionSkeletonIndexCount, bytes);
    kinetra::MeasureAvatarConstant(*avatar);
}
} // namespace AvatarConstantFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    AvatarConstantFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    {
        AvatarConstantFuzz::StoredAvatar streamed;
        StreamedReadInto(streamed, input);
        AvatarConstantFuzz::CheckAvatar(streamed, input.bytes.size());
    }
    {
        AvatarConstantFuzz::StoredAvatar safe;
        SafeReadInto(safe, input);
        AvatarConstantFuzz::CheckAvatar(safe, input.bytes.size());
    }
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <cstring>

namespace AvatarConstantFuzz
{
// What the seed writer stores: a constant from the test writer, with its measured size.
struct WrittenAvatar : StoredAvatar
{
    void TransferTypeTree(GenerateTypeTree& transfer) { TransferAll(transfer); }
    void TransferWrite(StreamedBinaryWrite& transfer) { TransferAll(transfer); }
};
} // namespace AvatarConstantFuzz

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    AvatarConstantFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    kinetra::memory::HeapAllocator heap(kMemTest);
    bool ok = true;

    AnimationDataWriter::AvatarDescription humanoid;
    humanoid.nodeNames = {"Root", "Hips", "Spine", "Chest", "Head"};
    humanoid.rootMotionBone = 1;
    humanoid.humanToAvatar = {1, 2, -1, 4};
    kinetra::AvatarConstant* avatar = AnimationDataWriter::WriteAvatar(humanoid, heap);
    kinetra::AddDefaultAvatarTargets(*avatar, heap);
    AvatarConstantFuzz::WrittenAvatar written;
    written.field.m_Avatar = avatar;
    written.field.m_AvatarSize = kinetra::MeasureAvatarConstant(*avatar);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(written, tree, stored);
    ok = WriteSeed(folder, "seed-humanoid", MakeSeed(tree, stored)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // After the blob size: the avatar skeleton's node count, made huge.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 4, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(tree, huge)) && ok;
    // A blob size far beyond the data.
    Bytes hugeSize = stored;
    std::memcpy(hugeSize.data(), &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-size", MakeSeed(tree, hugeSize)) && ok;
    written.field.m_Avatar = nullptr;
    kinetra::DestroyAvatarConstant(avatar, heap);

    kinetra::AvatarConstant* generic = AnimationDataWriter::WriteAvatar({{"Root", "Child"}, -1, {}}, heap);
    AvatarConstantFuzz::WrittenAvatar genericWritten;
    genericWritten.field.m_Avatar = generic;
    TypeTree genericTree;
    Bytes genericStored;
    DescribeAndWrite(genericWritten, genericTree, genericStored);
    ok = WriteSeed(folder, "seed-generic", MakeSeed(genericTree, genericStored)) && ok;
    genericWritten.field.m_Avatar = nullptr;
    kinetra::DestroyAvatarConstant(generic, heap);
    return ok ? 0 : 1;
}
#endif
