// Cloning game objects that carry script components: each copy is bound to its source's script before
// its fields are read, whether the source's class came with a script asset or was bound alone.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace MonoTests
{
using CloneScriptComponent = MonoFixture;

// The copy of the game object holding `behaviour`, kept for the fixture to destroy; its script component.
::MonoBehaviour* CloneAndFindScript(const ::MonoBehaviour& behaviour, std::vector<int32_t>& made)
{
    Object* clone = CloneObject(behaviour.GetGameObject());
    if (clone == nullptr)
        return nullptr;
    made.push_back(clone->GetInstanceID());
    return static_cast<GameObject*>(clone)->QueryComponent<::MonoBehaviour>();
}

TEST_F(CloneScriptComponent, CopyTakesTheSourcesClassWhenBoundByAssetOrByClassAlone)
{
    struct Case
    {
        const char* name;
        bool classAlone;
    };
    const Case cases[] = {{"ByAsset", false}, {"ByClassAlone", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::MonoBehaviour* source = AddScript<Probe>(*MakeGameObject(c.name));
        if (c.classAlone)
        {
            // Bound to the class without any script asset, as script code's AddComponent can be.
            source->SetScript(nullptr);
            source->GetManagedRef().RebuildInstance(*source, Probe::StaticClass(), nullptr);
        }
        ASSERT_NE(source->GetInstance(), nullptr);
        ASSERT_EQ(source->GetManagedRef().GetScriptInstanceID() == 0, c.classAlone);
        m_Log.Clear();

        ::MonoBehaviour* copy = CloneAndFindScript(*source, m_Made);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        ASSERT_NE(copy->GetInstance(), nullptr);
        EXPECT_NE(copy->GetInstance(), source->GetInstance());
        EXPECT_EQ(ScriptingObjectGetClass(copy->GetInstance()), Probe::StaticClass());
        EXPECT_EQ(copy->GetManagedRef().GetScriptInstanceID(), source->GetManagedRef().GetScriptInstanceID());
        EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    }
}

TEST_F(CloneScriptComponent, CopyThatCannotBeBoundIsLoggedWithTheSourcesNameWhenItsScriptAssetIsGone)
{
    ::MonoBehaviour* source = AddScript<Probe>(*MakeGameObject("Spawner"));
    MonoScript* script = source->GetScript();
    ASSERT_NE(script, nullptr);
    // The asset goes; the source keeps the instance it already has.
    DestroySingleObject(script);
    ASSERT_NE(source->GetInstance(), nullptr);
    m_Log.Clear();

    ::MonoBehaviour* copy = CloneAndFindScript(*source, m_Made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetInstance(), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("The copy of 'Spawner' has no script")) << m_Log.GetConsoleText().c_str();
}
} // namespace MonoTests
