#pragma once
// Level files as byte arrays (callers read and write the files): a LevelFileHeaderMessage with the caller's name-text
// pairs, then the LZF-compressed LevelDocumentMessage whose length and Adler-32 the header carries
// (PackagedModelFile.h). Only version 1 is accepted. Failures never escape: they are logged (an unsupported version as
// information, the rest as errors) and answered with a result. Stateless; any thread.
#include "Game/LevelData/ModelFileResult.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

class ModelFileCodec final : public System::Object
{
    SCRIPT_CLASS(ModelFileCodec, System::Object)

public:
    void Ctor();

    // The versions Deserialize accepts: {1}.
    static Ref<System::Collections::Generic::List<int32_t>> get_acceptedVersions();

    // Writes the model as its own type; the header's pairs are the caller's list itself (none: an empty
    // list). data is null unless the result is Ok.
    static ModelFileResult Serialize(Ref<System::Object> model,
                                     Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata,
                                     Out<Ref<System::Array<uint8_t>>> data);
    // The header alone, to list a level without its body: Ok with the header (null for empty data), or
    // Failed without a log entry.
    static ModelFileResult ReadHeader(Ref<System::Array<uint8_t>> data,
                                      Out<Ref<KolvaneProtocolBuffersModel::LevelFileHeaderMessage>> header);
    // model is null unless the result is Ok; metadata is set (never null) once the header was read.
    static ModelFileResult Deserialize(Ref<System::Array<uint8_t>> data,
                                       Out<Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage>> model,
                                       Out<Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>>> metadata);
};
} // namespace Brenvik
