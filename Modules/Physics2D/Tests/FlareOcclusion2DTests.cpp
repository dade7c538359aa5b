// Lens flares occluded through the 2D physics interface: the camera's ray towards a flare meets a 2D
// collider at its depth, on a layer the flare does not ignore, and the flare fades out over the
// frames its fade speed gives.
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LensEffects/FlareManager.h"

#include <vector>

namespace Physics2DTests
{
class FlareOcclusion2DTest : public PhysicsWorldTest
{
protected:
    // A static unit box at the depth, on the layer.
    GameObject& Occluder(float z, uint32_t layer)
    {
        GameObject& box = MakeColliderObject("occluder", 0.0f, 0.0f, TestBox{});
        box.SetLayer(layer);
        Vector3f position = box.QueryTransform()->GetPosition();
        position.z = z;
        box.QueryTransform()->SetPosition(position);
        Simulate(1);
        return box;
    }
    // A flare straight ahead of a camera at z -10.
    FlareOcclusionQuery Query(float flareZ, uint32_t ignoreLayers) const
    {
        FlareOcclusionQuery query;
        query.viewportPoint = Vector3f(0.5f, 0.5f, flareZ + 10.0f);
        query.cameraPosition = Vector3f(0.0f, 0.0f, -10.0f);
        query.worldPoint = Vector3f(0.0f, 0.0f, flareZ);
        query.farClip = 1000.0f;
        query.ignoreLayers = ignoreLayers;
        query.physicsScene2D = DefaultScene().GetHandle();
        return query;
    }
};

TEST_F(FlareOcclusion2DTest, AFlareBehindA2DColliderFadesOutOverItsFrames)
{
    Occluder(5.0f, 0);
    const FlareOcclusionQuery behind = Query(20.0f, 6u);
    ASSERT_EQ(ComputeFlareTargetVisibility(behind), 0.0f);
    EXPECT_EQ(ComputeFlareTargetVisibility(Query(2.0f, 6u)), 1.0f) << "a flare in front of the collider";

    // Fade speed 3 at 0.1 s a frame: out at half the speed, 0.15 a frame, gone in the seventh.
    const std::vector<float> expected = {0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f, 0.0f, 0.0f};
    float fade = 1.0f;
    for (size_t frame = 0; frame < expected.size(); ++frame)
    {
        fade = StepFlareFade(fade, ComputeFlareTargetVisibility(behind), 3.0f, 0.1f);
        EXPECT_NEAR(fade, expected[frame], 1e-5f) << "frame " << frame;
    }
}

TEST_F(FlareOcclusion2DTest, OnlyLayersTheFlareDoesNotIgnoreOcclude)
{
    struct Case
    {
        const char* name;
        uint32_t occluderLayer;
        uint32_t ignoreLayers;
        float expected;
    };
    const Case cases[] = {
        {"a light's flare behind layer 0", 0, 6u, 0.0f},
        {"a light's flare behind layer 1", 1, 6u, 1.0f},
        {"a light's flare behind layer 2", 2, 6u, 1.0f},
        {"a light's flare behind layer 3", 3, 6u, 0.0f},
        {"a never-updated entry", 0, 0xFFFFFFFFu, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& box = Occluder(5.0f, c.occluderLayer);
        EXPECT_EQ(ComputeFlareTargetVisibility(Query(20.0f, c.ignoreLayers)), c.expected);
        box.SetActive(false);
        Simulate(1);
    }
}
} // namespace Physics2DTests
