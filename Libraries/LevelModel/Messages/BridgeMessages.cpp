/*
 * Gives the bridge messages their starting state: lists are created empty, so code can append
 * without a null check, while a legacy segment's Start and End stay null until set.
 */
#include "Libraries/LevelModel/Messages/BridgeMessages.h"

namespace KolvaneProtocolBuffersModel
{
using System::Collections::Generic::List;

void BridgeModelMessage::Ctor()
{
    Object::Ctor();
    Segments = ScriptRuntime::New<List<PackedSegment>>();
    Shift = ShiftState::NotShifted;
}

void LegacySegmentMessage::Ctor()
{
    Object::Ctor();
}

void LegacyBridgeModelMessage::Ctor()
{
    Object::Ctor();
    Segments = ScriptRuntime::New<List<LegacySegmentMessage>>();
}

void BridgeFileHeaderMessage::Ctor()
{
    Object::Ctor();
    Version = BridgeFormatVersion::Version4;
}
} // namespace KolvaneProtocolBuffersModel
