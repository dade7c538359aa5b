// The avatar mask: its pose-mask bits per body part, its skeleton mask, its stored form under the
// old field names and the old class IDs, its users, and a layer mixer that takes both masks from
// it, in an animator's graph.
#include "Modules/Animation/Assets/AvatarMask.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Tests/AnimationAssetFileTest.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace AvatarMaskTests
{
struct Destroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
using OwnedMask = std::unique_ptr<AvatarMask, Destroyer>;

OwnedMask NewMask(const char* name = "Upper")
{
    AvatarMask* mask = Object::Produce<AvatarMask>();
    mask->SetName(name);
    return OwnedMask(mask);
}

// The set bits of a pose mask, in order.
std::vector<uint32_t> SetBits(const kinetra::HumanPoseMask& mask)
{
    // Walks the mask's full bit range in ascending order, so the list compares directly with one
    // from Range, and a stray bit above the expected ones fails a test just as a missing bit does.
    std::vector<uint32_t> bits;
    for (uint32_t bit = 0; bit < kinetra::HumanPoseMask::kBitCount; ++bit)
        if (mask.Get(bit))
            bits.push_back(bit);
    return bits;
}

// Both ends are included: Range(62, 64) gives 62, 63 and 64.
std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> bits;
    for (uint32_t bit = first; bit <= last; ++bit)
        bits.push_back(bit);
    return bits;
}

// Takes bits by value, so the caller's list is unchanged, and keeps the order of what remains,
// which the comparison with SetBits depends on.
std::vector<uint32_t> Without(std::vector<uint32_t> bits, const std::vector<uint32_t>& removed)
{
    std::erase_if(bits, [&](uint32_t bit) { return std::find(removed.begin(), removed.end(), bit) != removed.end(); });
    return bits;
}

// Hashes the characters without the terminating zero; a skeleton mask stores this number in place
// of the path text.
uint32_t PathHash(const char* path)
{
    return ComputeCRC32(path, std::strlen(path));
}

TEST(AvatarMask, BodyPartsGiveTheirPoseMaskBits)
{
    // The body switch owns two separate runs, bits 1 to 9 and 62 to 64, twelve bits in all. Bit 0
    // is not among them, so it stays set when the body is off.
    std::vector<uint32_t> bodyBits = Range(1, 9);
    const std::vector<uint32_t> bodyTranslations = Range(62, 64);
    bodyBits.insert(bodyBits.end(), bodyTranslations.begin(), bodyTranslations.end());
    struct Case
    {
        const char* name;
        std::vector<bool> parts; // empty: a new mask
        std::vector<uint32_t> bits;
    };
    std::vector<bool> onlyLeftFingers(AvatarMask::kBodyPartCount, false);
    onlyLeftFingers[static_cast<size_t>(AvatarMaskBodyPart::kLeftFingers)] = true;
    std::vector<bool> noBody(AvatarMask::kBodyPartCount, true);
    noBody[static_cast<size_t>(AvatarMaskBodyPart::kBody)] = false;
    std::vector<bool> onlyGoals(AvatarMask::kBodyPartCount, false);
    // Relies on the goals being the last body parts, up to kBodyPartCount. Four switches give four
    // bits, 56 to 59; a part added after the goals would be turned on here too.
    for (size_t goal = static_cast<size_t>(AvatarMaskBodyPart::kLeftFootGoal); goal < AvatarMask::kBodyPartCount; ++goal)
        onlyGoals[goal] = true;
    const Case cases[] = {
        {"a new mask drives bits 0 to 82 and never 83 to 95", {}, Range(0, 82)},
        {"only the left fingers", onlyLeftFingers, {60}},
        {"no body: spine muscles and body translations clear", noBody, Without(Range(0, 82), bodyBits)},
        {"the four goals", onlyGoals, Range(56, 59)},
        {"nothing", std::vector<bool>(AvatarMask::kBodyPartCount, false), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OwnedMask mask = NewMask();
        // With an empty parts list this loop does nothing, so the first row tests the switches a
        // mask is produced with. The full lists write each switch and do not depend on those
        // defaults.
        for (size_t part = 0; part < c.parts.size(); ++part)
            mask->SetBodyPartActive(static_cast<AvatarMaskBodyPart>(part), c.parts[part]);
        EXPECT_EQ(SetBits(mask->GetHumanPoseMask()), c.bits);
    }
}

TEST(AvatarMask, TransformElementsGiveASkeletonMaskInOrderAndNoneWithoutElements)
{
    kinetra::memory::HeapAllocator allocator(kMemTest);
    OwnedMask empty = NewMask();
    EXPECT_EQ(empty->CreateSkeletonMask(allocator), nullptr);

    OwnedMask mask = NewMask();
    mask->AddElement("Hips", 1.0f);
    // An element of weight 0 still takes its entry, so the count below is 2 and the path is not
    // dropped.
    mask->AddElement("Spine", 0.0f);
    kinetra::SkeletonMask* skeleton = mask->CreateSkeletonMask(allocator);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->m_Count, 2u);
    EXPECT_EQ(skeleton->m_Data[0].m_PathHash, PathHash("Hips"));
    EXPECT_EQ(skeleton->m_Data[0].m_Weight, 1.0f);
    EXPECT_EQ(skeleton->m_Data[1].m_PathHash, PathHash("Spine"));
    EXPECT_EQ(skeleton->m_Data[1].m_Weight, 0.0f);
    // The test gives the skeleton mask back itself, to the allocator it was created from.
    kinetra::ReleaseSkeletonMask(skeleton, allocator);
}

// Renames the field at whatever depth it first appears.
void RenameAnywhere(TypeTree& tree, const char* name, const char* storedName)
{
    // Tries levels 1 to 7 and stops at the first where a field was renamed, so a name that occurs
    // at two depths changes at the shallower one alone. If no level has it, the test fails with
    // the name instead of passing with an unchanged tree.
    for (int level = 1; level < 8; ++level)
        if (RenameStoredField(tree, level, name, storedName))
            return;
    ADD_FAILURE() << "no field " << name;
}

TEST(AvatarMask, StoredFormRoundTripsAndOlderDataLoadsUnderItsOldNamesAndShortSwitchLists)
{
    OwnedMask source = NewMask("Arms");
    source->SetBodyPartActive(AvatarMaskBodyPart::kHead, false);
    // The child path is added before its parent, so the checks below also show that elements keep
    // the order they were added in and are not sorted.
    source->AddElement("Hips/Spine", 0.5f);
    source->AddElement("Hips", 1.0f);
    ByteBuffer bytes(kMemTest);
    WriteObject(*source, bytes);
    TypeTree tree(kMemTempAlloc);
    // The tree describes the layout of the bytes by field name. Renaming fields in a copy of it
    // changes no byte, so one buffer serves both the streamed read and the read under the old
    // names.
    GenerateObjectTree(*source, tree);

    auto expectSource = [&](const AvatarMask& read) {
        EXPECT_STREQ(read.GetName(), "Arms");
        EXPECT_EQ(read.GetHumanPoseMask().word0, source->GetHumanPoseMask().word0);
        EXPECT_EQ(read.GetHumanPoseMask().word2, source->GetHumanPoseMask().word2);
        ASSERT_EQ(read.GetElements().size(), 2u);
        EXPECT_STREQ(read.GetElements()[0].m_Path.c_str(), "Hips/Spine");
        EXPECT_EQ(read.GetElements()[0].m_Weight, 0.5f);
        EXPECT_STREQ(read.GetElements()[1].m_Path.c_str(), "Hips");
    };
    {
        SCOPED_TRACE("streamed");
        OwnedMask read = NewMask("");
        // ReadObject returns the bytes it consumed; equality with the buffer size shows that the
        // reader neither stopped early nor expected more.
        EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
        expectSource(*read);
    }
    {
        SCOPED_TRACE("the old field names through the converting reader");
        TypeTree old = tree;
        RenameAnywhere(old, "m_Elements", "elements");
        RenameAnywhere(old, "m_Path", "path");
        RenameAnywhere(old, "m_Weight", "weight");
        OwnedMask read = NewMask("");
        SafeReadObject(*read, old, bytes);
        expectSource(*read);
    }
    {
        SCOPED_TRACE("a stored switch list of 3 entries: the other parts stay driven");
        OwnedMask shortSource = NewMask("Short");
        ByteBuffer shortBytes(kMemTest);
        WriteObject(*shortSource, shortBytes);
        // After the name ("Short": 4 + 5 + 3 padding bytes): the switch count, then the switches.
        const uint32_t three = 3;
        const uint32_t off = 0;
        // The count sits at offset 12 and the switches follow from 16, four bytes each. The count
        // becomes 3 and the first switch goes off, so the stored part differs from the defaults.
        std::memcpy(shortBytes.data() + 12, &three, 4);
        std::memcpy(shortBytes.data() + 16, &off, 4);
        // Offset 28 is 16 + 3 * 4, the end of the third switch. Removing 4 * 10 bytes drops the
        // other ten, so the written list had 13 switches. The offsets depend on that count and on
        // the length of the name; changing either means working them out again.
        shortBytes.erase(shortBytes.begin() + 28, shortBytes.begin() + 28 + 4 * 10);
        OwnedMask read = NewMask("");
        EXPECT_EQ(ReadObject(*read, shortBytes), shortBytes.size());
        ASSERT_EQ(read->GetBodyParts().size(), AvatarMask::kBodyPartCount);
        // The stored off switch clears bit 0 and nothing else, and the ten switches absent from
        // the data come back on, which leaves bits 1 to 82.
        EXPECT_EQ(SetBits(read->GetHumanPoseMask()), Range(1, 82));
    }
}

TEST(AvatarMask, UsersHearEveryLoadAndLoseTheMaskWithIt)
{
    OwnedMask mask = NewMask();
    AnimationClipTests::MotionUserProbe* probe = Object::Produce<AnimationClipTests::MotionUserProbe>();
    mask->AddUser(*probe);
    // Adding the same user twice registers it once; otherwise the two loads below would count 4
    // modifications instead of 2.
    mask->AddUser(*probe);
    EXPECT_EQ(mask->GetUserCount(), 1u);
    mask->AwakeFromLoad(AwakeFromLoadMode::Default);
    mask->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(probe->modified, 2);
    // The link has to be made while the mask is alive. After the reset it resolves to null, which
    // a raw pointer could not show.
    const PPtr<AvatarMask> link(mask.get());
    mask.reset();
    EXPECT_EQ(static_cast<AvatarMask*>(link), nullptr);
    EXPECT_EQ(probe->modified, 2) << "going away is no modification";
    DestroySingleObject(probe);
}

class AvatarMaskLoadTest : public AnimationAssetFileTest<AvatarMask>
{
protected:
    AvatarMaskLoadTest() : AnimationAssetFileTest("quarn-masks") {}
};

TEST_F(AvatarMaskLoadTest, DataStoredUnderTheFormerClassIDsLoadsAsAMask)
{
    EXPECT_EQ(FormerClassIDTable_Lookup(1011), 319);
    EXPECT_EQ(FormerClassIDTable_Lookup(1012), 319);
    EXPECT_EQ(FormerClassIDTable_Lookup(1013), 1013) << "an ID no class lists as former keeps its value";
    OwnedMask source = NewMask("Legs");
    source->SetBodyPartActive(AvatarMaskBodyPart::kLeftArm, false);
    source->AddElement("Hips", 1.0f);
    ByteBuffer bytes(kMemTest);
    WriteObject(*source, bytes);
    // The payload is the same in the three files and only the class ID differs, so a failure under
    // 1011 or 1012 alone points at the ID lookup and not at the mask's data.
    for (int32_t classID : {319, 1011, 1012})
    {
        SCOPED_TRACE(classID);
        const std::string path = m_Folder + "/mask" + std::to_string(classID) + ".asset";
        ObjectFileBuilder file;
        file.AddData(classID, 1, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(file.WriteTo(path));
        AvatarMask* loaded = Load(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->GetName(), "Legs");
        EXPECT_FALSE(loaded->GetBodyPartActive(AvatarMaskBodyPart::kLeftArm));
        ASSERT_EQ(loaded->GetElements().size(), 1u);
        EXPECT_STREQ(loaded->GetElements()[0].m_Path.c_str(), "Hips");
    }
}

// An animator on "Hero" whose controller has two layers of weight 1: layer 0 plays a clip that
// scales "Arm" and "Leg" to 2, layer 1 one that scales both to 3.
class MaskedLayerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    MaskedLayerTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}
    // The base teardown runs first, so director commands still queued after it are processed here
    // and do not reach the next test. A director that was not created is left uncreated.
    void TearDown() override
    {
        ScriptAPIFixture::TearDown();
        if (DirectorManager* director = GetDirectorManagerIfExists())
            director->ProcessCommands();
    }

    Transform& Node(const char* name, Transform* parent = nullptr)
    {
        return *MakeGameObject(name, parent).QueryTransform();
    }
    // Both keys hold the same value, so the scale is constant and the test can expect exact
    // numbers whatever time the clip is sampled at. The constant is built last, once both curves
    // are in place.
    AnimationClip& ScaleClip(float scale)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        Keep(clip);
        clip->SetLength(1.0f);
        clip->SetLooping(true);
        AnimationCurveTpl<Vector3f> curve(kMemTest);
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(scale, scale, scale)));
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(scale, scale, scale)));
        clip->AddScaleCurve(curve, "Arm");
        clip->AddScaleCurve(curve, "Leg");
        EnsureClipBuilt(*clip);
        return *clip;
    }
    AnimatorController& TwoLayers(AnimationClip& lower, AnimationClip& upper)
    {
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        AnimationDataWriter::ControllerAssetDescription description;
        for (int32_t i = 0; i < 2; ++i)
        {
            AnimationDataWriter::LayerDescription layer;
            layer.name = i == 0 ? "Lower" : "Upper";
            // At full weight the upper layer replaces the lower one, so results are exactly 2 or 3
            // and not a blend between them.
            layer.defaultWeight = 1.0f;
            layer.states.resize(1);
            layer.states[0].name = "Hold";
            // This is an index into the clips array filled below: state 0 plays lower and state 1
            // plays upper. Swapping the two push_back calls would swap the layers' scales.
            layer.states[0].clip = static_cast<uint32_t>(i);
            layer.selectors = {{"", true, {"Hold"}, {}}};
            description.layers.push_back(layer);
        }
        dynamic_array<PPtr<AnimationClip>> clips(kMemTest);
        clips.push_back(PPtr<AnimationClip>(&lower));
        clips.push_back(PPtr<AnimationClip>(&upper));
        AnimationDataWriter::FillAnimatorController(*controller, description, clips);
        controller->AwakeFromLoad(AwakeFromLoadMode::Default);
        return *controller;
    }
};

TEST_F(MaskedLayerTest, ASkeletonMaskKeepsATransformOutOfLayerOneWhileLayerZeroDrivesIt)
{
    Transform& hero = Node("Hero");
    Transform& arm = Node("Arm", &hero);
    // Both children exist before the controller is assigned, so the clip paths "Arm" and "Leg"
    // have transforms to bind to.
    Transform& leg = Node("Leg", &hero);
    auto* animator = static_cast<::Animator*>(AddComponent(hero.GetGameObject(), ::Animator::GetTypeStatic()));
    animator->SetRuntimeAnimatorController(&TwoLayers(ScaleClip(2.0f), ScaleClip(3.0f)));
    ASSERT_TRUE(animator->IsInitialized());
    // A first update without a mask sets the baseline: both transforms reach 3, so the 2 found
    // later on the arm can be put down to the mask.
    animator->Update(0.1f);
    EXPECT_EQ(arm.GetLocalScale(), Vector3f(3, 3, 3)) << "unmasked, the upper layer overrides";
    EXPECT_EQ(leg.GetLocalScale(), Vector3f(3, 3, 3));

    AvatarMask* mask = Object::Produce<AvatarMask>();
    Keep(mask);
    // Listing "Leg" alone is what excludes the arm; "Arm" needs no element of weight 0. The path
    // is relative to the animator's object, as in the clips.
    mask->AddElement("Leg", 1.0f);
    mask->SetBodyPartActive(AvatarMaskBodyPart::kLeftFingers, false);
    AnimationLayerMixerPlayable* layers = animator->GetControllerPlayable()->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    // Kept from before the assignment, so that the later check compares the same pointer and would
    // notice a replaced mask on layer 0.
    const kinetra::SkeletonMask* lowerMask = layers->GetLayer(0)->skeletonMask;
    // Through the script native, as script code assigns it.
    const PlayableHandle handle = layers->GetHandle();
    AnimationLayerMixerPlayableBindings::SetLayerMaskFromAvatarMaskInternal(&handle, 1, GetOrCreateScriptingWrapper(mask));
    const AnimationLayerRecord* upper = layers->GetLayer(1);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(upper->skeletonMask, nullptr);
    ASSERT_EQ(upper->skeletonMask->m_Count, 1u);
    EXPECT_EQ(upper->skeletonMask->m_Data[0].m_PathHash, PathHash("Leg"));
    EXPECT_FALSE(upper->bodyMask.Get(kinetra::kMaskLeftHandBit)) << "no left-hand values blend from this layer";
    EXPECT_TRUE(upper->bodyMask.Get(kinetra::kMaskRightHandBit));
    // Bit 83 lies just above the range an avatar mask drives, 0 to 82, so its being clear shows
    // that the layer holds the mask's own bits and not a fully set mask.
    EXPECT_FALSE(upper->bodyMask.Get(83));
    EXPECT_EQ(layers->GetLayer(0)->skeletonMask, lowerMask) << "layer 0 keeps the controller's mask";

    // The new mask shows in the transforms only after another evaluation. The arm then has to go
    // from 3 back to 2, so a value merely left over from the first update would fail.
    animator->Update(0.1f);
    EXPECT_EQ(arm.GetLocalScale(), Vector3f(2, 2, 2)) << "the arm is outside layer 1's mask";
    EXPECT_EQ(leg.GetLocalScale(), Vector3f(3, 3, 3));
}
} // namespace AvatarMaskTests
