#pragma once
// The link types and segment modes by name. They stay plain numbers: links keep them in script fields and
// the bridge file stores them (a segment's kind is its link type, its mode whether vehicles drive on it).
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"

#include <cstdint>

namespace Brenvik::LinkTypes
{
constexpr int32_t kNone = 0;
constexpr int32_t kBeam = 1; // built as a road (see BridgeLink::Initialize)
constexpr int32_t kRoad = 2;
constexpr int32_t kRope = 3; // no strength in compression

// The types that carry compression: beams and roads.
constexpr bool IsRigid(int32_t type)
{
    return type == kBeam || type == kRoad;
}
} // namespace Brenvik::LinkTypes

namespace Brenvik::SegmentModes
{
using KolvaneProtocolBuffersModel::SegmentMode;
constexpr int32_t kNotSet = static_cast<int32_t>(SegmentMode::NotSet);
constexpr int32_t kDrivable = static_cast<int32_t>(SegmentMode::Drivable);
constexpr int32_t kNotDrivable = static_cast<int32_t>(SegmentMode::NotDrivable);

// The mode a link saves with.
constexpr int32_t Of(bool drivable)
{
    return drivable ? kDrivable : kNotDrivable;
}
} // namespace Brenvik::SegmentModes
