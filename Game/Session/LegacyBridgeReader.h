#pragma once
// Reads an older bridge file (a header, then a LegacyBridgeModelMessage) and converts each of its
// segments into a PackedSegment of a new BridgeModelMessage (NotShifted). A segment without both points
// fails the conversion as a whole. Failures are logged as one error and answered with false. Main thread.
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

class LegacyBridgeReader final : public System::Object
{
    SCRIPT_CLASS(LegacyBridgeReader, System::Object)

public:
    void Ctor();

    // The converted model (null when false).
    static bool Read(Ref<System::Array<uint8_t>> bytes, Out<Ref<KolvaneProtocolBuffersModel::BridgeModelMessage>> model);
};
} // namespace Brenvik
