#pragma once
// UndoRecord: one undone change of the bridge: kind 1 a link removed (undo creates it again), kind 2 a link
// created (undo removes it), with its points in model units, its type and mode and the caller's tag. The
// level editor's records derive from it and undo their own changes. Main thread.
#include "Game/BridgeData/LinkTypes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeController;

class UndoRecord : public System::Object
{
    SCRIPT_CLASS(UndoRecord, System::Object)

public:
    static constexpr int32_t kLinkRemoved = 1;
    static constexpr int32_t kLinkCreated = 2;

    // Undoes the change on its controller.
    virtual void Revert();

    int32_t kind = 0;
    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    LinkType linkType = LinkType::None;
    KolvaneProtocolBuffersModel::SegmentMode segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable;
    int64_t tagValue = 0;
    int32_t tagExtra = 0;
    Ref<BridgeController> controller;
};
} // namespace Brenvik
