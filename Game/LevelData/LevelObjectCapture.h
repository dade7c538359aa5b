#pragma once
// LevelObjectCapture: level objects written into the level's records. CaptureMembers appends one
// stored field per saved member of a component (SaveableMembers: fields first, then properties), each
// value in its own FieldValueStream with the member's id and its marker's hash flag, whatever the value
// (a type the stream has no row for is logged by the stream and stored as the bytes it wrote; a null
// value raises NullReferenceException). CloneForHash and CloneObject make the copy the level's content
// hash is taken of: the flag cleared, stored fields marked excludeFromHash left out and components left
// empty by that dropped; the other values are shared with the original, not copied. Main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Component.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectCapture final : public System::Object
{
    SCRIPT_CLASS(LevelObjectCapture, System::Object)

public:
    static void CaptureMembers(Ref<QuarnEngine::Component> component, Ref<KolvaneProtocolBuffersModel::ComponentMessage> data);
    static Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage>
    CloneForHash(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> data);
    static Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> CloneObject(Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> node);
};
} // namespace Brenvik
