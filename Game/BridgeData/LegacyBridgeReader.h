#pragma once
// Reads an older bridge file (a header, then a LegacyBridgeModelMessage) and converts each of its
// segments into a PackedSegment of a new BridgeModelMessage (NotShifted). A bridge comes back whole or
// not at all: a segment without both points or a file cut short anywhere fails the conversion. Null or
// empty bytes and every other failure are logged as one error and answered with false. Main thread.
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
    static bool TryLoad(Ref<System::Array<uint8_t>> bytes, Out<Ref<KolvaneProtocolBuffersModel::BridgeModelMessage>> model);
};
} // namespace Brenvik
