/*
 * Builds a level's object tree from scene nodes under a fresh root. LoadAll resets the counters,
 * replaces the root and walks the nodes; Spawn and RequestAll call each other to descend through
 * the children. A missing prefab is logged and counted but does not stop the walk, and the loaded
 * callbacks run even when the result is incomplete.
 */
#include "Game/LevelPresentation/LevelObjectLoader.h"

#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "ScriptAPI/Debug.h"
#include "ScriptAPI/Quaternion.h"
#include "ScriptAPI/Resources.h"

#include <string>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::GameObject;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

namespace LevelObjectLoaderDetail
{
std::string TextOf(const Ref<System::String>& text)
{
    return text ? std::string(text->ToUtf8()) : std::string();
}

Vector3 VectorOf(const Ref<Vector3Message>& message, Vector3 absent)
{
    return message ? message->ToVector3() : absent;
}
} // namespace LevelObjectLoaderDetail
using namespace LevelObjectLoaderDetail;

Ref<System::Object> LevelObjectLoader::OnInitialize()
{
    instance = Ref<LevelObjectLoader>(this);
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}

bool LevelObjectLoader::LoadAll(Ref<Nodes> nodes, Ref<System::String> levelSource)
{
    source = levelSource;
    spawnedCount = 0;
    missingCount = 0;
    RecreateRoot();
    root->get_transform()->set_position(Vector3{0.0f, 0.0f, kRootZ});
    // A null node list counts as complete and leaves the root empty.
    const bool complete = !nodes || RequestAll(nodes, root->get_transform());
    // One-shot: the callbacks of this load, cleared before they run so that they may subscribe anew.
    if (Ref<System::Action<>> loaded = ObjectsLoaded)
    {
        ObjectsLoaded = Ref<System::Action<>>();
        loaded->Invoke();
    }
    return complete;
}

void LevelObjectLoader::RecreateRoot()
{
    Ref<System::String> name = System::String::FromUtf8(kRootName);
    // Destroyed at once rather than at the end of the frame, so the old root is gone before its
    // successor takes the same name.
    if (Ref<GameObject> old = GameObject::Find(name))
        QuarnEngine::Object::DestroyImmediate(old);
    root = ScriptRuntime::New<GameObject>(name);
}

bool LevelObjectLoader::RequestAll(Ref<Nodes> nodes, Ref<Transform> parent)
{
    bool complete = true;
    for (int32_t i = 0; i < nodes->Count(); ++i)
        if (!Spawn((*nodes)[i], parent))
            complete = false;
    return complete;
}

// Null means that this node or something below it is missing, not that nothing was created. A node
// with two children, one without a prefab, adds 2 to the spawned count and 1 to the missing count,
// stays in the scene and still returns null.
Ref<GameObject> LevelObjectLoader::Spawn(Ref<SceneNodeMessage> node, Ref<Transform> parent)
{
    Ref<GameObject> prefab;
    if (node && !System::String::IsNullOrEmpty(node->Path.Get()))
        prefab = QuarnEngine::Resources::Load<GameObject>(node->Path);
    if (!prefab)
    {
        ++missingCount;
        const std::string path = node ? TextOf(node->Path) : std::string();
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("Level objects: " + TextOf(source) + ": no prefab at the path \"" + path +
                                     "\" (node \"" + (node ? TextOf(node->Name) : std::string()) + "\")"),
            Ref<QuarnEngine::Object>(this));
        // The children of a node without a prefab are not visited, so they appear in neither
        // count.
        return Ref<GameObject>();
    }
    // The node cannot be null here, because a prefab is only loaded for a node with a path.
    Ref<GameObject> spawned = Instantiate(prefab, node, parent);
    ++spawnedCount;
    if (node->Children && node->Children->Count() > 0 && !RequestAll(node->Children, spawned->get_transform()))
        return Ref<GameObject>();
    return spawned;
}

Ref<GameObject> LevelObjectLoader::Instantiate(Ref<GameObject> prefab, Ref<SceneNodeMessage> node,
                                               Ref<Transform> parent)
{
    // An absent position or rotation reads as zero, while an absent scale reads as one.
    const Vector3 position = VectorOf(node->Position, Vector3{});
    const Quaternion rotation = Quaternion::Euler(VectorOf(node->Rotation, Vector3{}));
    // Placed before it wakes, so that its bodies start where the level puts them.
    Ref<GameObject> clone = ScriptRuntime::Cast<GameObject>(
        QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab), parent->TransformPoint(position),
                                         parent->get_rotation() * rotation, parent)
            .Get());
    Ref<Transform> transform = clone->get_transform();
    // The clone was created from a world pose computed through the parent; writing the local
    // values afterwards makes them the node's own numbers.
    transform->set_localPosition(position);
    transform->set_localRotation(rotation);
    transform->set_localScale(VectorOf(node->Scale, Vector3{1.0f, 1.0f, 1.0f}));
    // Only a null name falls back to the prefab's; an empty one is kept.
    clone->set_name(node->Name ? node->Name : PrefabKey(node->Path));
    return clone;
}

// The part after the last slash: "Props/Box" gives "Box", and a path without a slash is returned
// whole.
Ref<System::String> LevelObjectLoader::PrefabKey(Ref<System::String> path)
{
    const std::string text = TextOf(path);
    const size_t slash = text.rfind('/');
    return System::String::FromUtf8(slash == std::string::npos ? text : text.substr(slash + 1));
}
} // namespace Brenvik
