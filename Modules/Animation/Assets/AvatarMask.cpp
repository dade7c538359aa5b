/*
 * Builds the two masks a layer needs from one asset: GetHumanPoseMask expands the body-part
 * switches through a constant bit table, and CreateSkeletonMask hashes the transform paths. The
 * switch list may be short in stored data, so loading and SetBodyPartActive pad it with ones, and
 * GetBodyPartActive reads a missing entry as on. Messages go out on load; the setters here send
 * none.
 */
#include "Modules/Animation/Assets/AvatarMask.h"

#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"

#include <iterator>

namespace AvatarMaskCpp
{
const FormerClassIDAttribute kFormerMask{1011};
const FormerClassIDAttribute kFormerHumanMask{1012};
const TypeAttributeEntry kAttributes[] = {MakeTypeAttribute(kFormerMask), MakeTypeAttribute(kFormerHumanMask)};

// The pose-mask bits of a body part: up to two runs [first, last].
struct BitRuns
{
    uint32_t first[2];
    uint32_t last[2];
    // How many of the two runs are valid. One-run rows fill the second with zeros, which would
    // wrongly switch bit 0, the root, if it were read.
    uint32_t count;
};

// In AvatarMaskBodyPart order; the bits are the runtime's pose-mask layout.
constexpr BitRuns kBodyPartBits[AvatarMask::kBodyPartCount] = {
    {{0, 0}, {0, 0}, 1},     // root
    {{1, 62}, {9, 64}, 2},   // body
    {{10, 65}, {21, 66}, 2}, // head
    {{22, 67}, {29, 70}, 2}, // left leg
    {{30, 71}, {37, 74}, 2}, // right leg
    {{38, 75}, {46, 78}, 2}, // left arm
    {{47, 79}, {55, 82}, 2}, // right arm
    {{60, 0}, {60, 0}, 1},   // left fingers
    {{61, 0}, {61, 0}, 1},   // right fingers
    {{56, 0}, {56, 0}, 1},   // left foot goal
    {{57, 0}, {57, 0}, 1},   // right foot goal
    {{58, 0}, {58, 0}, 1},   // left hand goal
    {{59, 0}, {59, 0}, 1},   // right hand goal
};
} // namespace AvatarMaskCpp

QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(AvatarMask, 319, "", TypeFlags::None, AvatarMaskCpp::kAttributes)

AvatarMask::AvatarMask(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Mask(label), m_Elements(label)
{
    m_Mask.resize_initialized(kBodyPartCount, 1u);
}

void AvatarMask::Reset()
{
    NamedObject::Reset();
    // Emptied first because resizing sets just the added entries, so a switch that was off would
    // otherwise stay off.
    m_Mask.clear();
    m_Mask.resize_initialized(kBodyPartCount, 1u);
    m_Elements.clear_dealloc();
}

void AvatarMask::PreDestroyCleanup()
{
    m_Users.Clear();
    NamedObject::PreDestroyCleanup();
}

void AvatarMask::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // Sent after the base class has woken, with no parameter, so a receiver isn't told which mask
    // changed.
    m_Users.Send(kOnDidModifyMotion, nullptr);
}

void AvatarMask::PadBodyParts()
{
    // Grows the list but never cuts it: 10 stored switches keep their values and entries 10 to 12
    // become 1.
    if (m_Mask.size() < kBodyPartCount)
        m_Mask.resize_initialized(kBodyPartCount, 1u);
}

bool AvatarMask::GetBodyPartActive(AvatarMaskBodyPart part) const
{
    const size_t index = static_cast<size_t>(part);
    // An index past the end counts as on, which matches what PadBodyParts would store there.
    return index >= m_Mask.size() || m_Mask[index] != 0;
}

void AvatarMask::SetBodyPartActive(AvatarMaskBodyPart part, bool active)
{
    const size_t index = static_cast<size_t>(part);
    if (index >= kBodyPartCount)
        return;
    // Makes sure the entry exists before it is written.
    PadBodyParts();
    m_Mask[index] = active ? 1u : 0u;
}

void AvatarMask::AddElement(const char* path, float weight)
{
    // Paths are not checked for duplicates; adding one twice gives two elements, and both reach
    // the skeleton mask.
    TransformMaskElement& element = m_Elements.emplace_back();
    element.m_Path = path;
    element.m_Weight = weight;
}

kinetra::HumanPoseMask AvatarMask::GetHumanPoseMask() const
{
    kinetra::HumanPoseMask mask;
    for (uint32_t part = 0; part < kBodyPartCount; ++part)
    {
        if (!GetBodyPartActive(static_cast<AvatarMaskBodyPart>(part)))
            continue;
        // Both ends of a run are included. With the left leg on, runs 22 to 29 and 67 to 70 set 8
        // + 4 = 12 bits.
        const AvatarMaskCpp::BitRuns& runs = AvatarMaskCpp::kBodyPartBits[part];
        for (uint32_t run = 0; run < runs.count; ++run)
            for (uint32_t bit = runs.first[run]; bit <= runs.last[run]; ++bit)
                mask.Set(bit, true);
    }
    return mask;
}

kinetra::SkeletonMask* AvatarMask::CreateSkeletonMask(kinetra::RuntimeBaseAllocator& allocator) const
{
    if (m_Elements.empty())
        return nullptr;
    dynamic_array<kinetra::SkeletonMaskElement> elements(kMemTempAlloc);
    elements.reserve(m_Elements.size());
    // The path text is reduced to its hash here, and the weight is passed on without clamping.
    for (const TransformMaskElement& element : m_Elements)
        elements.push_back({ComputeCRC32(element.m_Path.c_str(), element.m_Path.size()), element.m_Weight});
    return kinetra::BuildSkeletonMask(static_cast<uint32_t>(elements.size()), elements.data(), allocator);
}

template <class TransferFunction> void AvatarMask::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The switches and elements hold no object references, so a remap has nothing to visit in
    // them.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Mask, "m_Mask");
        transfer.Transfer(m_Elements, "m_Elements");
        transfer.Align();
        // Data from other versions may hold fewer switches; the missing parts stay driven.
        if constexpr (TransferFunction::IsReadingAny())
            PadBodyParts();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AvatarMask)
