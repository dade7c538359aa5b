#pragma once
// The messages of a bridge: the current model (packed segments and the shift state), the older model
// with its segment records, and the header in front of a bridge file. Lists are owned by their message
// and present from the constructor on; sub-messages are owned and may be absent. Any thread, one at a
// time per message.
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace KolvaneProtocolBuffersModel
{
class BridgeModelMessage final : public System::Object
{
    SCRIPT_CLASS(BridgeModelMessage, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<PackedSegment>> Segments;
    // Shifted once every segment was moved by the level's offset, which happens only while NotShifted.
    ShiftState Shift = ShiftState::NotShifted;
};

class LegacySegmentMessage final : public System::Object
{
    SCRIPT_CLASS(LegacySegmentMessage, System::Object)

public:
    void Ctor();

    SegmentKind Kind = SegmentKind::Kind0;
    Ref<Vector2Message> Start;
    Ref<Vector2Message> End;
    SegmentMode Mode = SegmentMode::NotSet;
};

class LegacyBridgeModelMessage final : public System::Object
{
    SCRIPT_CLASS(LegacyBridgeModelMessage, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<LegacySegmentMessage>> Segments;
};

class BridgeFileHeaderMessage final : public System::Object
{
    SCRIPT_CLASS(BridgeFileHeaderMessage, System::Object)

public:
    void Ctor();

    // A new header holds the highest version; the bridge file writer sets its own before writing.
    BridgeFormatVersion Version = BridgeFormatVersion::Version4;
};
} // namespace KolvaneProtocolBuffersModel
