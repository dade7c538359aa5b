// Object.Destroy with a delay called from script code: the object lives on, usable, until the delay
// has passed on the frame clock, then goes, and script references to it turn null.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

namespace MonoTests
{
using ScriptRuntime::Ref;

class DelayedDestroyScriptTest : public MonoFixture
{
protected:
    // A destroyer whose first Update, in the next frame, destroys the target after the delay.
    DelayedDestroyer* MakeDestroyer(Object& target, float delay)
    {
        ::MonoBehaviour* behaviour = AddScript<DelayedDestroyer>(*MakeGameObject("D"));
        DelayedDestroyer* destroyer = InstanceOf<DelayedDestroyer>(behaviour);
        destroyer->m_Target = ScriptRuntime::Cast<QuarnEngine::Object>(GetOrCreateScriptingWrapper(&target));
        destroyer->m_Delay = delay;
        return destroyer;
    }
};

// Frames are 1/30 s apart. The delay counts from the earlier of the frame and fixed-step clocks; in
// Update the fixed-step clock lags the frame's time by less than one fixed step (0.01 s here), so
// 0.095 s after the call falls between the second and the third frame after it.
TEST_F(DelayedDestroyScriptTest, DestroyWithADelayDestroysTheObjectOnlyOnceTheDelayHasPassed)
{
    m_Time->SetFixedDeltaTime(0.01f);
    struct Case
    {
        const char* what;
        bool component; // the target is a script component rather than a game object
    };
    for (const Case c : {Case{"game object", false}, Case{"component", true}})
    {
        SCOPED_TRACE(c.what);
        GameObject* gameObject = MakeGameObject("Target");
        Object* target = gameObject;
        if (c.component)
            target = AddScript<Probe>(*gameObject);
        const int32_t targetID = target->GetInstanceID();
        DelayedDestroyer* destroyer = MakeDestroyer(*target, 0.095f);
        RunFrame(); // the destroyer asks for the destruction
        for (int after = 0; after <= 2; ++after)
        {
            EXPECT_NE(FindLiveObject(targetID), nullptr) << after << " frames after the call";
            EXPECT_TRUE(destroyer->m_Target != nullptr) << after << " frames after the call";
            if (after < 2)
                RunFrame();
        }
        RunFrame(); // 0.1 s after the call
        EXPECT_EQ(FindLiveObject(targetID), nullptr);
        EXPECT_TRUE(destroyer->m_Target == nullptr) << "destroyed: equal to null";
        EXPECT_FALSE(destroyer->m_Target.IsNull()) << "the reference itself stays";
        EXPECT_FALSE(m_Log.HasEntryContaining("Destroy may not be called"));
        if (c.component)
        {
            EXPECT_NE(FindLiveObject(gameObject->GetInstanceID()), nullptr) << "only the component goes";
        }
    }
}

TEST_F(DelayedDestroyScriptTest, DestroyWithoutADelayDestroysTheObjectInTheFrameOfTheCall)
{
    GameObject* target = MakeGameObject("Target");
    const int32_t targetID = target->GetInstanceID();
    MakeDestroyer(*target, 0.0f);
    RunFrame();
    EXPECT_EQ(FindLiveObject(targetID), nullptr);
}
} // namespace MonoTests
