// The physics step on the engine's job workers: a pile of fifty boxes stepped five hundred times ends
// in the same state, bit for bit, on every run and whatever the worker count.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"

#include <cstring>

namespace PhysicsTests
{
class PileTest : public BodyTest
{
protected:
    // FNV-1a over the bits of every body's position, rotation and both velocities after the steps,
    // in a kit scene made fresh for the run.
    uint64_t PileHash(int workers)
    {
        CreateJobQueue("Test", "Worker", workers);
        PhysicsManager::RecreateEmptyScenes();
        GameObject& ground = MakeObject("Ground", Vector3f(0.0f, -0.5f, 0.0f));
        Add<BoxCollider>(ground).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 50; ++i)
        {
            // Five layers of ten, each layer shifted a little so the pile tumbles.
            const int layer = i / 10;
            const Vector3f position(static_cast<float>(i % 5) * 1.1f + 0.3f * static_cast<float>(layer),
                                    0.5f + static_cast<float>(layer) * 1.05f,
                                    static_cast<float>((i / 5) % 2) * 1.1f);
            GameObject& box = MakeObject("Box", position);
            Add<BoxCollider>(box);
            bodies.push_back(&Add<Rigidbody>(box));
        }
        for (int step = 0; step < 500; ++step)
            Simulate();
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](const void* data, size_t size) {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        };
        for (const Rigidbody* body : bodies)
        {
            const physx::PxTransform pose = body->GetActor()->getGlobalPose();
            const physx::PxVec3 velocity = body->GetActor()->getLinearVelocity();
            const physx::PxVec3 angular = body->GetActor()->getAngularVelocity();
            for (float value : {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w, velocity.x,
                                velocity.y, velocity.z, angular.x, angular.y, angular.z})
                mix(&value, sizeof(value));
        }
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = FindLiveObject(*it))
                DestroyObjectHighLevel(object);
        m_Objects.clear();
        DestroyJobQueue();
        return hash;
    }
};

TEST_F(PileTest, APileOfFiftyBoxesEndsInTheSameStateOnEveryRunWithOneOrSevenWorkers)
{
    const uint64_t first = PileHash(1);
    EXPECT_EQ(PileHash(1), first);
    EXPECT_EQ(PileHash(7), first);
}
} // namespace PhysicsTests
