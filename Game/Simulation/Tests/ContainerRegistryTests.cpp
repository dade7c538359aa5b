// The container registry: containers by name, activation modes, scheduled destruction and clearing.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/Simulation/ContainerRegistry.h"

namespace GameTests
{
using Brenvik::ContainerRegistry;

namespace
{
using ContainerRegistryTest = BridgeSceneFixture;

// Only the prefab, the container's name and the activation mode vary between calls; the remaining
// arguments are left at their defaults.
Ref<QuarnEngine::GameObject> Put(Ref<QuarnEngine::GameObject> prefab, const char* container, int32_t mode)
{
    return ContainerRegistry::Instantiate(prefab, System::String::FromUtf8(container), {}, {}, {},
                                          Ref<System::String>(), mode);
}
} // namespace

TEST_F(ContainerRegistryTest, InstancesShareTheContainerOfTheirNameAndFollowTheActivationMode)
{
    Ref<QuarnEngine::GameObject> prefab = Make("prefab");
    // With an inactive prefab, "as prefab" and "active" give different results, so a and b tell
    // the two modes apart.
    prefab->SetActive(false);
    Ref<QuarnEngine::GameObject> a = Put(prefab, "things", ContainerRegistry::kActiveAsPrefab);
    Ref<QuarnEngine::GameObject> b = Put(prefab, "things", ContainerRegistry::kActive);
    Ref<QuarnEngine::GameObject> c = Put(prefab, "things", ContainerRegistry::kInactive);
    EXPECT_EQ(a->get_transform()->get_parent().Get(), b->get_transform()->get_parent().Get());
    EXPECT_FALSE(a->get_activeSelf());
    EXPECT_TRUE(b->get_activeSelf());
    EXPECT_FALSE(c->get_activeSelf());
    // Making an active instance must not leave the prefab itself switched on.
    EXPECT_FALSE(prefab->get_activeSelf());

    // The same mode now has to give the opposite result, which rules out that it simply means
    // inactive.
    prefab->SetActive(true);
    Ref<QuarnEngine::GameObject> d = Put(prefab, "things", ContainerRegistry::kActiveAsPrefab);
    EXPECT_TRUE(d->get_activeSelf());
    EXPECT_TRUE(prefab->get_activeSelf());
}

TEST_F(ContainerRegistryTest, AnObjectScheduledTwiceIsDestroyedOnceAtTheNextStep)
{
    MakeSimulation();
    StartWorld();
    Ref<QuarnEngine::GameObject> doomed = Make("doomed");
    ContainerRegistry::ScheduleDestroy(doomed);
    ContainerRegistry::ScheduleDestroy(doomed);
    // The second request for the same object adds no entry.
    EXPECT_EQ(ContainerRegistry::get_PendingDestroyCount(), 1);
    // Still alive: scheduling alone destroys nothing, the step does.
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(doomed));
    m_Stepper->Step();
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(doomed));
    EXPECT_EQ(ContainerRegistry::get_PendingDestroyCount(), 0);
}

TEST_F(ContainerRegistryTest, DestroyingAllContainersLetsAnOldNameMakeAFreshOne)
{
    Ref<QuarnEngine::GameObject> prefab = Make("prefab");
    Ref<QuarnEngine::GameObject> first = Put(prefab, "things", ContainerRegistry::kActive);
    Ref<QuarnEngine::Transform> oldContainer = first->get_transform()->get_parent();
    // A null name stands for all containers.
    ContainerRegistry::DestroyContainer(Ref<System::String>());
    // The reference is still held, but it tests false once the object behind it is destroyed.
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(oldContainer));
    Ref<QuarnEngine::GameObject> second = Put(prefab, "things", ContainerRegistry::kActive);
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(second->get_transform()->get_parent()));
    // Holding oldContainer keeps its address from being used again, so different pointers really
    // mean a new container.
    EXPECT_NE(second->get_transform()->get_parent().Get(), oldContainer.Get());
}
} // namespace GameTests
