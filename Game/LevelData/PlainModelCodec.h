#pragma once
// The bare form of a level: one document ([count][message]), no header, no compression. Stateless; any thread.
#include "Game/LevelData/ModelFileResult.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

class PlainModelCodec final : public System::Object
{
    SCRIPT_CLASS(PlainModelCodec, System::Object)

public:
    void Ctor();

    static bool Serialize(Ref<System::Object> model, Out<Ref<System::Array<uint8_t>>> data);
    static bool Deserialize(Ref<System::Array<uint8_t>> data, Out<Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage>> model);
};
} // namespace Brenvik
