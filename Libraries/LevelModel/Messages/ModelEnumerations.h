#pragma once
// The level model's enumerations. Each is stored as its member's number; the serializer refuses a number
// that is not a member, both ways. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
// Whether a bridge's segments were already moved by the level's offset.
enum class ShiftState : int32_t
{
    NotShifted = 0,
    Shifted = 1,
};

// The bridge file's format; only 3 reads as the current form, the others through the older one.
enum class BridgeFormatVersion : int32_t
{
    Version1 = 1,
    Version2 = 2,
    Version3 = 3,
    Version4 = 4,
};

// The link type of a segment (two bits of the packed word).
enum class SegmentKind : int32_t
{
    Kind0 = 0,
    Kind1 = 1,
    Kind2 = 2,
    Kind3 = 3,
};

// Whether vehicles drive on a segment's link; segments start NotSet.
enum class SegmentMode : int32_t
{
    NotSet = 0,
    Drivable = 1,
    NotDrivable = 2,
};

// Ordered: callers test whether a level reached at least a given state.
enum class LevelProgressState : int32_t
{
    State0 = 0,
    State1 = 1,
    State2 = 2,
};

enum class LevelFileFormatVersion : int32_t
{
    Version1 = 1,
};

enum class SaveFileFormatVersion : int32_t
{
    Version1 = 1,
    Version2 = 2,
    Version3 = 3,
    Version4 = 4,
};
} // namespace KolvaneProtocolBuffersModel

SCRIPT_ENUM(KolvaneProtocolBuffersModel::ShiftState)
SCRIPT_ENUM(KolvaneProtocolBuffersModel::BridgeFormatVersion)
SCRIPT_ENUM(KolvaneProtocolBuffersModel::SegmentKind)
SCRIPT_ENUM(KolvaneProtocolBuffersModel::SegmentMode)
SCRIPT_ENUM(KolvaneProtocolBuffersModel::LevelProgressState)
SCRIPT_ENUM(KolvaneProtocolBuffersModel::LevelFileFormatVersion)
SCRIPT_ENUM(KolvaneProtocolBuffersModel::SaveFileFormatVersion)
