#pragma once
// The bytes of a bridge file and back: [4-byte little-endian count][BridgeFileHeaderMessage][count]
// [BridgeModelMessage]. Files written here carry version 3; a file of another version is read as the
// older form (LegacyBridgeReader). Neither operation throws: every failure is logged as one error and
// answered with false. Static operations only; main thread (they log through the script API).
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

class BridgeFile final : public System::Object
{
    SCRIPT_CLASS(BridgeFile, System::Object)

public:
    void Ctor();

    // The file's bytes (null when false): a null model or a model that cannot be written fails.
    static bool Write(Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model, Out<Ref<System::Array<uint8_t>>> bytes);
    // The model of the file (null when false); null or empty bytes, damaged bytes and a file without a
    // model fail.
    static bool Read(Ref<System::Array<uint8_t>> bytes, Out<Ref<KolvaneProtocolBuffersModel::BridgeModelMessage>> model);

    static constexpr KolvaneProtocolBuffersModel::BridgeFormatVersion currentVersion =
        KolvaneProtocolBuffersModel::BridgeFormatVersion::Version3;
    // The versions whose body is read as the current model: 3 alone.
    static bool IsAcceptedVersion(KolvaneProtocolBuffersModel::BridgeFormatVersion version);
};
} // namespace Brenvik
