#pragma once
// Turns a loaded level layout into the document that the level file codec packages. A loaded layout is
// that document already, so it is handed on as it is. Stateless; main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LayoutPackaging final : public System::Object
{
    SCRIPT_CLASS(LayoutPackaging, System::Object)

public:
    static Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> ToModel(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout)
    {
        return layout;
    }
};
} // namespace Brenvik
