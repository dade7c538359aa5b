#pragma once
// Turns a loaded level layout into the document that the level file codec packages. A loaded layout is
// that document already, so it is handed on as it is. LevelObjectsRoot finds where a scene's level objects
// sit, for LevelObjectCapture.Capture. Stateless; main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/GameObject.h"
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
    // The object under which the scene object's level objects sit: the parent of its first level
    // component (searching inactive children too), or that component's own object at the top; null when
    // there is none.
    static Ref<QuarnEngine::Transform> LevelObjectsRoot(Ref<QuarnEngine::GameObject> sceneObject);
};
} // namespace Brenvik
