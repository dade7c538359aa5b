#include "Game/LevelData/LayoutPackaging.h"

#include "Game/LevelData/LevelData.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

Ref<QuarnEngine::Transform> LayoutPackaging::LevelObjectsRoot(Ref<QuarnEngine::GameObject> sceneObject)
{
    if (sceneObject.IsNull())
        return Ref<QuarnEngine::Transform>();
    Ref<LevelData> content = sceneObject->GetComponentInChildren<LevelData>(true);
    if (content.IsNull())
        return Ref<QuarnEngine::Transform>();
    Ref<QuarnEngine::Transform> parent = content->get_transform()->get_parent();
    return parent.IsNull() ? content->get_transform() : parent;
}

Ref<LevelDocumentMessage> LayoutPackaging::Apply(Ref<QuarnEngine::GameObject> sceneObject, Ref<LevelDocumentMessage> layout)
{
    Ref<QuarnEngine::Transform> root = LevelObjectsRoot(sceneObject);
    if (root.IsNull())
        return layout;
    if (layout.IsNull())
        layout = ScriptRuntime::New<LevelDocumentMessage>();
    Ref<System::Collections::Generic::List<SceneNodeMessage>> nodes = ScriptRuntime::New<System::Collections::Generic::List<SceneNodeMessage>>();
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        Ref<QuarnEngine::Transform> child = root->GetChild(i);
        Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
        node->Name = child->get_name();
        const QuarnEngine::Vector3 position = child->get_localPosition();
        node->Position = ScriptRuntime::New<Vector3Message>(position.x, position.y, position.z);
        nodes->Add(node);
    }
    layout->Nodes = nodes;
    return layout;
}
} // namespace Brenvik
