#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"

// Object itself is registered by the object registry's start-up step. Classes are listed base
// first only for readability: numbering happens later, in TypeManager::InitializeTypes.
void RegisterAllClasses()
{
    RegisterMessageParameterTypes();
    EditorExtension::RegisterClass("Core");
}
