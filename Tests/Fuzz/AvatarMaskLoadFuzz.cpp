// An avatar mask's stored form from a data file (its body-part switches and transform elements,
// under the current or the old field names): read through the converting reader from a stored type
// tree and data that both come from outside, then through the streamed reader on the same bytes.
// Checks that nothing crashes, hangs or reads outside the data; that the switch list holds at least
// the thirteen body parts and the element list is no longer than the bytes could hold; that the
// pose mask never sets bits 83 to 95; and that the skeleton mask, waking and destruction then run.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Modules/Animation/Assets/AvatarMask.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AvatarMaskLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckMask(AvatarMask& mask, const StoredObjectFuzz::StoredInput& input)
{
    FUZZ_CHECK(mask.GetBodyParts().size() >= AvatarMask::kBodyPartCount);
    FUZZ_CHECK(mask.GetElements().size() <= input.bytes.size());
    const kinetra::HumanPoseMask pose = mask.GetHumanPoseMask();
    FUZZ_CHECK((pose.word2 >> 19) == 0);
    kinetra::memory::HeapAllocator allocator(kMemTest);
    kinetra::SkeletonMask* skeleton = mask.CreateSkeletonMask(allocator);
    FUZZ_CHECK((skeleton == nullptr) == mask.GetElements().empty());
    if (skeleton != nullptr)
    {
        FUZZ_CHECK(skeleton->m_Count == mask.GetElements().size());
        kinetra::ReleaseSkeletonMask(skeleton, allocator);
    }
    mask.AwakeFromLoad(AwakeFromLoadMode::Default);
}
} // namespace AvatarMaskLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    AvatarMaskLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    ReadBothWays<AvatarMask>(input, [&input](AvatarMask& mask) { AvatarMaskLoadFuzz::CheckMask(mask, input); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include <cstring>

namespace AvatarMaskLoadFuzz
{
// Renames the first field of that name at any depth: the layout of data stored before the rename.
void RenameField(TypeTree& tree, const char* name, const char* storedName)
{
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
        if (std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), name) == 0)
        {
            node.m_NameStrOffset = TypeTree_InternString(data, storedName);
            return;
        }
}
} // namespace AvatarMaskLoadFuzz

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    AvatarMaskLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;

    // The upper body: no legs, two transform elements.
    AvatarMask* mask = Object::Produce<AvatarMask>();
    mask->SetName("Upper");
    mask->SetBodyPartActive(AvatarMaskBodyPart::kLeftLeg, false);
    mask->SetBodyPartActive(AvatarMaskBodyPart::kRightLeg, false);
    mask->AddElement("Hips", 1.0f);
    mask->AddElement("Hips/Spine", 0.5f);
    TypeTree typeTree;
    Bytes stored;
    DescribeAndWrite(*mask, typeTree, stored);
    ok = WriteSeed(folder, "seed-upper", MakeSeed(typeTree, stored)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(typeTree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(typeTree, stored, {}, 1)) && ok;
    TypeTree oldTree = typeTree;
    AvatarMaskLoadFuzz::RenameField(oldTree, "m_Elements", "elements");
    AvatarMaskLoadFuzz::RenameField(oldTree, "m_Path", "path");
    AvatarMaskLoadFuzz::RenameField(oldTree, "m_Weight", "weight");
    ok = WriteSeed(folder, "seed-old-names", MakeSeed(oldTree, stored)) && ok;
    // After the name ("Upper": 4 + 5 + 3 padding bytes): the switch count.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 12, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(typeTree, huge)) && ok;
    DestroySingleObject(mask);
    return ok ? 0 : 1;
}
#endif
