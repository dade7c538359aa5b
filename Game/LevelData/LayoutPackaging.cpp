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
    return CaptureChildren(LevelObjectsRoot(sceneObject), layout);
}

Ref<LevelDocumentMessage> LayoutPackaging::CaptureChildren(Ref<QuarnEngine::Transform> root, Ref<LevelDocumentMessage> layout)
{
    if (root.IsNull())
        return layout;
    if (layout.IsNull())
        layout = ScriptRuntime::New<LevelDocumentMessage>();
    Ref<System::Collections::Generic::List<SceneNodeMessage>> nodes = ScriptRuntime::New<System::Collections::Generic::List<SceneNodeMessage>>();
    const auto vector = [](QuarnEngine::Vector3 v) { return ScriptRuntime::New<Vector3Message>(v.x, v.y, v.z); };
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        Ref<QuarnEngine::Transform> child = root->GetChild(i);
        Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
        node->Name = child->get_name();
        node->Position = vector(child->get_localPosition());
        node->Rotation = vector(child->get_localEulerAngles());
        node->Scale = vector(child->get_localScale());
        nodes->Add(node);
    }
    layout->Nodes = nodes;
    return layout;
}
} // namespace Brenvik
