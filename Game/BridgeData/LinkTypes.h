#pragma once
// The link types (LinkType) and segment modes (the level model's SegmentMode), typed in the game's fields
// and calls; the bridge file stores them as numbers (a segment's kind is its link type, its mode whether
// vehicles drive on it), converted here at the model's boundary.
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
// A link's type by name; the number is the one the bridge file stores as a segment's kind.
enum class LinkType : int32_t
{
    None = 0,
    Beam = 1, // built as a road (see BridgeLink::Initialize)
    Road = 2,
    Rope = 3, // no strength in compression
};
} // namespace Brenvik

namespace Brenvik::LinkTypes
{
// The types that carry compression: beams and roads.
constexpr bool IsRigid(LinkType type)
{
    return type == LinkType::Beam || type == LinkType::Road;
}

// Whether a type has settings and a price: a stored kind can be any of its two bits.
constexpr bool IsBuildable(LinkType type)
{
    return type >= LinkType::Beam && type <= LinkType::Rope;
}

// The bridge file's segment kind and back.
constexpr LinkType FromKind(int32_t kind)
{
    return static_cast<LinkType>(kind);
}

constexpr int32_t ToKind(LinkType type)
{
    return static_cast<int32_t>(type);
}
} // namespace Brenvik::LinkTypes

namespace Brenvik::SegmentModes
{
using KolvaneProtocolBuffersModel::SegmentMode;

// The mode a link saves with.
constexpr SegmentMode Of(bool drivable)
{
    return drivable ? SegmentMode::Drivable : SegmentMode::NotDrivable;
}

// The bridge file's segment mode and back (a stored mode can hold any of its two bits).
constexpr SegmentMode FromStored(int32_t mode)
{
    return static_cast<SegmentMode>(mode);
}

constexpr int32_t ToStored(SegmentMode mode)
{
    return static_cast<int32_t>(mode);
}
} // namespace Brenvik::SegmentModes

SCRIPT_ENUM(Brenvik::LinkType)
