// The facing push: the force's direction by the object's facing (a half turn about y pushes towards -x),
// a zero force, and no push while the stepper does not step; the marker singleton found by its instance.
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/FacingPush.h"
#include "Game/Simulation/MarkerSingleton.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace FacingPushTests
{
using Brenvik::FacingPush;
using Brenvik::FarseerRigidbody;

class FacingPushTest : public SimulationSceneFixture
{
protected:
    // A pushed disc turned by the angle about y, with the force.
    Ref<FacingPush> MakePushed(float yDegrees, float force)
    {
        // Turned before the body is made, which takes its pose from the transform.
        Ref<QuarnEngine::GameObject> go = Make("pushed");
        go->SetActive(false);
        go->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, yDegrees, 0.0f));
        go->AddComponent<FarseerRigidbody>()->bodyType = 2;
        go->AddComponent<Brenvik::FarseerCircleCollider>()->radius = 0.5f;
        Ref<FacingPush> push = go->AddComponent<FacingPush>();
        push->force = force;
        go->SetActive(true);
        return push;
    }
};

TEST_F(FacingPushTest, TheBodyIsPushedTowardsTheSideItFacesByTheForce)
{
    struct Case
    {
        float yDegrees;
        float force;
        int sign; // of the x velocity after two steps
    };
    const Case cases[] = {{0.0f, 5.0f, 1}, {180.0f, 5.0f, -1}, {180.0f, 0.0f, 0}, {0.0f, 0.0f, 0}};
    MakeSimulation();
    for (const Case& c : cases)
    {
        SCOPED_TRACE("turned " + std::to_string(c.yDegrees) + " force " + std::to_string(c.force));
        Ref<FacingPush> push = MakePushed(c.yDegrees, c.force);
        m_Stepper->StartStepping();
        m_Stepper->Step();
        m_Stepper->Step(); // the force added after a step acts in the next
        const float vx = push->body->get_velocity().x;
        EXPECT_EQ(vx > 0.0f ? 1 : vx < 0.0f ? -1 : 0, c.sign);
        m_Stepper->StopStepping();
        QuarnEngine::Object::DestroyImmediate(push->get_gameObject());
    }
}

TEST_F(FacingPushTest, NoForceWhileTheStepperDoesNotStepOrAfterDisabling)
{
    MakeSimulation();
    Ref<FacingPush> push = MakePushed(0.0f, 5.0f);
    m_Stepper->StopStepping();
    for (int i = 0; i < 3; ++i)
        m_Stepper->FixedUpdate();
    EXPECT_EQ(push->body->get_velocity().x, 0.0f);
    push->set_enabled(false);
    m_Stepper->StartStepping();
    m_Stepper->Step();
    m_Stepper->Step();
    EXPECT_EQ(push->body->get_velocity().x, 0.0f) << "a disabled push leaves the step";
}

TEST_F(FacingPushTest, TheMarkerSingletonIsFoundThroughItsInstance)
{
    Ref<Brenvik::MarkerSingleton> marker = Make("marker")->AddComponent<Brenvik::MarkerSingleton>();
    EXPECT_EQ(Brenvik::MarkerSingleton::get_Instance().Get(), marker.Get());
}
} // namespace FacingPushTests
} // namespace GameTests
