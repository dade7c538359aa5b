/*
 * Builds readable scene paths by walking from a transform up through its parents; the other two
 * operations find their transform and go through OfTransform.
 */
#include "Libraries/StandardScripts/Formats/ComponentPath.h"

#include <string>

namespace Ostrevan
{
Ref<System::String> ComponentPath::OfTransform(Ref<QuarnEngine::Transform> transform)
{
    Ref<System::String> path = transform->get_name();
    Ref<System::String> separator = System::String::New(u"/");
    // Each parent's name goes in front of what is built so far: "Car" becomes "Level/Car", then
    // "World/Level/Car". A root keeps its bare name.
    for (Ref<QuarnEngine::Transform> parent = transform->get_parent(); parent; parent = parent->get_parent())
        path = System::String::Concat(System::String::Concat(parent->get_name().Get(), separator.Get()).Get(), path.Get());
    return path;
}

Ref<System::String> ComponentPath::OfGameObject(Ref<QuarnEngine::GameObject> gameObject)
{
    return OfTransform(gameObject->get_transform());
}

Ref<System::String> ComponentPath::Describe(Ref<QuarnEngine::Component> component)
{
    Ref<System::String> path = System::String::Concat(OfTransform(component->get_transform()).Get(),
                                                      System::String::New(u".").Get());
    return System::String::Concat(path.Get(), System::String::FromUtf8(component->GetClass()->GetName()).Get());
}
} // namespace Ostrevan
