#pragma once
// LinkPlacement: what the bridge's editing needs to make one link, by name: the type and segment mode,
// the two model points (any order; the editing puts the one with the smaller x first), whether it is a
// preview link, whether an undo record is pushed, whether the segment mode is taken as given (else it is
// decided from the slope), whether a preview starts invalid, and the caller's tag for the undo record.
// The defaults make a real link of the given points without a record. Plain value, main thread.
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
struct LinkPlacement
{
    SCRIPT_STRUCT(LinkPlacement)

    LinkType type = LinkType::Road;
    KolvaneProtocolBuffersModel::SegmentMode segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotSet;
    QuarnEngine::Vector2 pointA{};
    QuarnEngine::Vector2 pointB{};
    bool preview = false;
    bool record = false;
    bool takeMode = false;
    bool invalid = false;
    int64_t tagValue = 0;
    int32_t tagExtra = 0;
};
} // namespace Brenvik
