#include "Runtime/Scripting/Tests/WrapperTestFixture.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingClassIDTable.h"
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"
#include "Runtime/Scripting/Tests/WrapperTestEngineScripts.h"

namespace WrapperTests
{
void WrapperFixture::SetUp()
{
    ScriptingFixture::SetUp();
    SetScriptClassOfNativeType(Object::GetTypeStatic(), QuarnEngine::Object::StaticClass());
    SetScriptClassOfNativeType(GameObject::GetTypeStatic(), QuarnEngine::GameObject::StaticClass());
    SetScriptClassOfNativeType(Component::GetTypeStatic(), QuarnEngine::Component::StaticClass());
    SetScriptClassOfNativeType(Behaviour::GetTypeStatic(), QuarnEngine::Behaviour::StaticClass());
    SetScriptClassOfNativeType(MonoBehaviour::GetTypeStatic(), QuarnEngine::MonoBehaviour::StaticClass());
    SetScriptClassOfNativeType(ScriptedTestObject::GetTypeStatic(), QuarnEngine::ScriptedTestObject::StaticClass());
}

void WrapperFixture::TearDown()
{
    // Newest first, so components go before the game objects they were added to.
    for (auto it = m_Kept.rbegin(); it != m_Kept.rend(); ++it)
        if (Object* object = FindLiveObject(*it))
            DestroyObjectHighLevel(object, true);
    m_Kept.clear();
    ScriptingFixture::TearDown();
}

void WrapperFixture::KeepID(Object* object)
{
    if (object != nullptr)
        m_Kept.push_back(object->GetInstanceID());
}
} // namespace WrapperTests
