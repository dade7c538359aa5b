#include "ScriptAPI/Core/ComponentChanges.h"

#include "Runtime/BaseClasses/GameObject.h"

namespace QuarnEngine::ComponentChanges
{
namespace
{
uint64_t s_Count = 0;
}

uint64_t Count()
{
    // The native lists' own count also sees what loading, scene unloads and native code change.
    return s_Count + ::GameObject::GetComponentListChangeCount();
}

void Note()
{
    ++s_Count;
}
} // namespace QuarnEngine::ComponentChanges
