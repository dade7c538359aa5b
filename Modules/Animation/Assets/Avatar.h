#pragma once
// Avatar (class ID 90): the asset that tells an animator how its model's transform hierarchy is built
// and, for a humanoid, which transform plays which human bone. It holds the compiled avatar constant
// (a kinetra blob in its own chained allocator), the names its hashes come from, and the editable
// human description the constant was made from. Its users (animators) hear "OnDidModifyAvatar"
// after it loads and before it is destroyed, and rebind. The constant is read-only once loaded (only
// CheckConsistency repairs it), so animation jobs may read it. Main thread.
#include "Modules/Animation/Assets/AnimationAssetUsers.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

namespace kinetra
{
struct AvatarConstant;
}

struct SkeletonBoneLimit
{
    Vector3f m_Min;
    Vector3f m_Max;
    Vector3f m_Value;
    float m_Length = 0;
    bool m_Modified = false;

    static const char* GetTypeString() { return "SkeletonBoneLimit"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Modified, "m_Modified");
        transfer.Align();
    }
};

// A transform (by name) and the human bone it plays.
struct HumanBone
{
    core::string m_BoneName{kMemAnimation};
    core::string m_HumanName{kMemAnimation};
    SkeletonBoneLimit m_Limit;

    static const char* GetTypeString() { return "HumanBone"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoneName, "m_BoneName");
        transfer.Transfer(m_HumanName, "m_HumanName");
        transfer.Transfer(m_Limit, "m_Limit");
    }
};

// One transform of the reference skeleton in its reference pose.
struct SkeletonBone
{
    core::string m_Name{kMemAnimation};
    core::string m_ParentName{kMemAnimation};
    Vector3f m_Position;
    Quaternionf m_Rotation = Quaternionf::Identity();
    Vector3f m_Scale = Vector3f(1, 1, 1);

    static const char* GetTypeString() { return "SkeletonBone"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ParentName, "m_ParentName");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Scale, "m_Scale");
    }
};

// What the avatar constant was built from: the human bone mapping with limits, the reference
// skeleton, and the twist, stretch and scale settings.
struct HumanDescription
{
    static constexpr int16_t kVersion = 3;

    dynamic_array<::HumanBone> m_Human{kMemAnimation}; // qualified: kinetra has a HumanBone of its own
    dynamic_array<SkeletonBone> m_Skeleton{kMemAnimation};
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    float m_GlobalScale = 1;
    core::string m_RootMotionBoneName{kMemAnimation};
    bool m_HasTranslationDoF = false;
    bool m_HasExtraRoot = false;
    bool m_SkeletonHasParents = true;

    static const char* GetTypeString() { return "HumanDescription"; }
    static constexpr bool kMayHoldReferences = false;
    // Data of version 1 had no parents in its skeleton, data up to version 2 no global scale.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_Human, "m_Human");
        transfer.Align();
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Align();
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_GlobalScale, "m_GlobalScale");
        transfer.Transfer(m_RootMotionBoneName, "m_RootMotionBoneName");
        transfer.Transfer(m_HasTranslationDoF, "m_HasTranslationDoF");
        transfer.Transfer(m_HasExtraRoot, "m_HasExtraRoot");
        transfer.Transfer(m_SkeletonHasParents, "m_SkeletonHasParents");
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
                m_SkeletonHasParents = false;
            if (transfer.IsVersionAtMost(2))
                m_GlobalScale = 0;
        }
    }
};

class Avatar final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Avatar, NamedObject)
    // m_Name, "m_AvatarSize" and "m_Avatar" (the constant), "m_TOS", "m_HumanDescription"; the
    // reference remap visits only the named-object part.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Avatar(MemLabelId label, ObjectCreationMode mode);

    // --- Object ---
    // Tells the users ("OnDidModifyAvatar") before the avatar goes.
    void PreDestroyCleanup() override;
    // Tells the users ("OnDidModifyAvatar") that the avatar changed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A human skeleton index array whose length is not the human skeleton's node count is rebuilt
    // from the node IDs (each human node's avatar node, -1 where there is none).
    void CheckConsistency() override;

    // --- queries (a null constant answers false / null) ---
    const kinetra::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    const HumanDescription& GetHumanDescription() const { return m_HumanDescription; }
    bool IsValid() const { return m_Avatar != nullptr; }
    // A human with at least one node in its skeleton.
    bool IsHuman() const;
    // Not human and with a root-motion bone.
    bool HasRootMotionBone() const;
    // The name a hash of the table came from; empty when unknown.
    core::string GetStringFromID(uint32_t id) const;

    // For builders of stored avatars (the data builder, tests): the constant must live in
    // GetBlobAllocator(); the size is what a reader reserves.
    kinetra::RuntimeBaseAllocator& GetBlobAllocator() { return m_Allocator; }
    void SetAvatarConstant(kinetra::AvatarConstant* constant, uint32_t size);
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    // Keeps the first name of a hash, as a read does.
    void AddName(uint32_t id, const char* name) { m_TOS.emplace(id, core::string(name, kMemAnimation)); }
    HumanDescription& GetHumanDescription() { return m_HumanDescription; }

    // A user hears the avatar's message until it is removed or gone; adding one twice keeps one.
    void AddUser(Object& user) { m_Users.Add(user); }
    void RemoveUser(Object& user) { m_Users.Remove(user); }
    size_t GetUserCount() const { return m_Users.Size(); }

protected:
    ~Avatar() override;

private:
    // Holds m_Avatar and everything it reaches.
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::AvatarConstant* m_Avatar = nullptr;
    std::map<uint32_t, core::string> m_TOS;
    HumanDescription m_HumanDescription;
    uint32_t m_AvatarSize = 0;
    AnimationAssetUsers m_Users;
};
