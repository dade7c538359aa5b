// Named clones: an instance made from a prefab carries the prefab's exact name and a clone origin naming
// it; attaching an origin twice keeps one component with the last name.
#include "Game/LevelLoading/CloneOrigin.h"
#include "Game/LevelLoading/NamedCloneFactory.h"
#include "Game/Tests/SimulationSceneFixture.h"

namespace GameTests
{
using Brenvik::CloneOrigin;

using NamedCloneTest = SimulationSceneFixture;

TEST_F(NamedCloneTest, ASpawnedInstanceIsNamedExactlyLikeItsPrefabAndRemembersIt)
{
    for (const char* name : {"Gate", "Gate (1)", ""})
    {
        SCOPED_TRACE(name);
        Ref<QuarnEngine::GameObject> prefab = Make(name);
        Ref<QuarnEngine::GameObject> instance = Brenvik::NamedCloneFactory::Spawn(prefab);
        m_Objects.push_back(instance);
        ASSERT_TRUE(instance.Get() != prefab.Get());
        EXPECT_EQ(instance->get_name()->ToUtf8(), name) << "no copy suffix";
        Ref<CloneOrigin> origin = instance->GetComponent<CloneOrigin>();
        ASSERT_TRUE(QuarnEngine::Object::op_Implicit(origin));
        EXPECT_EQ(origin->originName->ToUtf8(), name);
        EXPECT_FALSE(QuarnEngine::Object::op_Implicit(prefab->GetComponent<CloneOrigin>())) << "the prefab is untouched";
    }
}

TEST_F(NamedCloneTest, AttachingAgainOverwritesTheNameAndAddsNoSecondOrigin)
{
    Ref<QuarnEngine::GameObject> object = Make("Door");
    Ref<CloneOrigin> first = CloneOrigin::Attach(object, System::String::FromUtf8("Door A"));
    Ref<CloneOrigin> second = CloneOrigin::Attach(object, System::String::FromUtf8("Door B"));
    EXPECT_TRUE(first.Get() == second.Get());
    EXPECT_EQ(object->GetComponents<CloneOrigin>()->Length(), 1);
    EXPECT_EQ(second->originName->ToUtf8(), "Door B");
}
} // namespace GameTests
