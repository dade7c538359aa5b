#pragma once
// The save file as a byte array (callers read and write the file): a SaveFileHeaderMessage, then the
// LZF-compressed ModelRootMessage whose length and Adler-32 the header carries (PackagedModelFile.h).
// Only version 4 is accepted. Failures never escape: a foreign version (also a number that names no
// version of the model) is logged as a notice, a failure (result Failed) as an error, and results
// BadPayloadLength and ChecksumMismatch are left to the caller, which starts from a new root whenever
// the result is not Ok. Stateless; any thread.
#include "Game/LevelData/ModelFileResult.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

class SaveDataSerializer final : public System::Object
{
    SCRIPT_CLASS(SaveDataSerializer, System::Object)

public:
    void Ctor();

    // The versions Deserialize accepts: {4}.
    static Ref<System::Collections::Generic::List<int32_t>> get_supportedVersions();

    // Ok or Failed; bytes is null unless Ok.
    static ModelFileResult Serialize(Ref<KolvaneProtocolBuffersModel::ModelRootMessage> data, Out<Ref<System::Array<uint8_t>>> bytes);
    // data is null unless the result is Ok.
    static ModelFileResult Deserialize(Ref<System::Array<uint8_t>> bytes, Out<Ref<KolvaneProtocolBuffersModel::ModelRootMessage>> data);
    // The save data in the bytes, or a new root when they do not read (the result other than Ok is
    // logged as an error, so every failed load shows once).
    static Ref<KolvaneProtocolBuffersModel::ModelRootMessage> DeserializeOrNew(Ref<System::Array<uint8_t>> bytes);
};
} // namespace Brenvik
