#pragma once
// AvatarMask (class ID 319, formerly 1011 and 1012): which parts of an animated character a layer
// may drive. Thirteen switches for the parts of a humanoid body (see AvatarMaskBodyPart) and a list
// of transform paths (relative to the animated root) with weights. A layer mixer turns it into the
// runtime's human pose mask and skeleton mask when a script assigns it to a layer. Its users hear
// "OnDidModifyMotion" after every load. Main thread.
#include "Modules/Animation/Assets/AnimationAssetUsers.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace kinetra
{
class RuntimeBaseAllocator;
}

// The entries of AvatarMask::m_Mask.
enum class AvatarMaskBodyPart : uint32_t
{
    kRoot,
    kBody, // spine, chest, upper chest
    kHead, // neck, head, eyes, jaw
    kLeftLeg,
    kRightLeg,
    kLeftArm,
    kRightArm,
    kLeftFingers,
    kRightFingers,
    kLeftFootGoal, // the four goals, in the pose mask's goal order
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
    kCount,
};

struct TransformMaskElement
{
    core::string m_Path{kMemAnimation};
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "TransformMaskElement"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

class AvatarMask final : public NamedObject
{
    QUARN_DECLARE_OBJECT(AvatarMask, NamedObject)
    // m_Name, "m_Mask", "m_Elements"; the reference remap visits only the named-object part.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr uint32_t kBodyPartCount = static_cast<uint32_t>(AvatarMaskBodyPart::kCount);

    AvatarMask(MemLabelId label, ObjectCreationMode mode);

    // --- Object ---
    // Every body part on, no transform elements.
    void Reset() override;
    // Drops the users; they find the mask gone.
    void PreDestroyCleanup() override;
    // Tells the users ("OnDidModifyMotion") that the mask changed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Bits 0 to 82 from the thirteen body-part switches; bits 83 to 95 stay clear.
    kinetra::HumanPoseMask GetHumanPoseMask() const;
    // One element per transform element, in order (the CRC-32 of the path, the weight); null when
    // there are none. The caller releases it through the same allocator.
    kinetra::SkeletonMask* CreateSkeletonMask(kinetra::RuntimeBaseAllocator& allocator) const;

    // A stored mask shorter than the body-part count reads the missing parts as driven.
    const dynamic_array<uint32_t>& GetBodyParts() const { return m_Mask; }
    bool GetBodyPartActive(AvatarMaskBodyPart part) const;
    void SetBodyPartActive(AvatarMaskBodyPart part, bool active);
    const dynamic_array<TransformMaskElement>& GetElements() const { return m_Elements; }
    void AddElement(const char* path, float weight);

    void AddUser(Object& user) { m_Users.Add(user); }
    void RemoveUser(Object& user) { m_Users.Remove(user); }
    size_t GetUserCount() const { return m_Users.Size(); }

protected:
    ~AvatarMask() override = default;

private:
    // Pads a short stored switch list with driven parts.
    void PadBodyParts();

    dynamic_array<uint32_t> m_Mask;
    dynamic_array<TransformMaskElement> m_Elements;
    AnimationAssetUsers m_Users;
};
