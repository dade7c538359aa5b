#pragma once
// Turns a loaded level layout into the document that the level file codec packages. A loaded layout is
// that document already, so it is handed on as it is. Apply takes the level objects of a scene into a
// layout: its node list is rebuilt with one node (name, local position) per child of the object holding
// the scene's level component. Stateless; main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/GameObject.h"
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
    // The layout (a new one when null) with the scene object's level objects; nothing changes without a
    // scene object or without a level component under it (inactive ones count).
    static Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> Apply(Ref<QuarnEngine::GameObject> sceneObject,
                                                                        Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout);
    // The layout (a new one when null) with one node per child of root, in child order: its name and its
    // local placement (position, rotation as Euler angles in degrees, scale). A null root changes nothing.
    static Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> CaptureChildren(Ref<QuarnEngine::Transform> root,
                                                                                  Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout);
    // The object under which the scene object's level objects sit: the parent of its first level
    // component (searching inactive children too), or that component's own object at the top; null when
    // there is none.
    static Ref<QuarnEngine::Transform> LevelObjectsRoot(Ref<QuarnEngine::GameObject> sceneObject);
};
} // namespace Brenvik
