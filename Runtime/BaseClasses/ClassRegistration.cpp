#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

// Object itself is registered by the object registry's start-up step. Classes are listed base
// first only for readability: numbering happens later, in TypeManager::InitializeTypes.
void RegisterAllClasses()
{
    RegisterMessageParameterTypes();
    EditorExtension::RegisterClass("Core");
    GameObject::RegisterClass("Core");
    Component::RegisterClass("Core");
    Behaviour::RegisterClass("Core");
    Transform::RegisterClass("Core");
    RectTransform::RegisterClass("Core");
}
