#include "Runtime/Scripting/Tests/WrapperTestFixture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"

namespace WrapperTests
{
void WrapperFixture::SetUp()
{
    ScriptingFixture::SetUp();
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
