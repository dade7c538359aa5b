// The clone copy: marked components of a hierarchy onto its copy, inactive children included and marked
// subclasses too; unmarked classes and members keep the target's values; a hooked member copied before
// its hook runs once; a hierarchy with another number of marked components refused as a whole.
#include "Game/Portals/CloneCopy.h"
#include "Game/Tests/CloneCopyTestScripts.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"

namespace GameTests
{
namespace
{
class CloneCopyTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        CloneHookLog::calls.clear();
    }

    // A root with a DamageState and an inactive child with a WheelDamage and a PlainState.
    Ref<QuarnEngine::GameObject> MakeHierarchy(const char* name)
    {
        Ref<QuarnEngine::GameObject> root = Make(name);
        root->AddComponent<DamageState>();
        Ref<QuarnEngine::GameObject> child = Make("wheel", root);
        child->AddComponent<WheelDamage>();
        child->AddComponent<PlainState>();
        child->SetActive(false);
        return root;
    }

    static Ref<WheelDamage> Wheel(const Ref<QuarnEngine::GameObject>& root)
    {
        return root->get_transform()->GetChild(0)->GetComponent<WheelDamage>();
    }
};
} // namespace

TEST_F(CloneCopyTest, MarkedMembersOfMarkedComponentsAreCopiedInactiveChildrenIncluded)
{
    Ref<QuarnEngine::GameObject> source = MakeHierarchy("source");
    Ref<QuarnEngine::GameObject> target = MakeHierarchy("target");
    Ref<DamageState> state = source->GetComponent<DamageState>();
    state->damage = 2.5f;
    state->label = System::String::FromUtf8("dented");
    state->hooked = 7;
    state->unmarked = 3;
    state->set_counter(4);
    Wheel(source)->damage = 1.25f;
    source->get_transform()->GetChild(0)->GetComponent<PlainState>()->damage = 9.0f;
    target->get_transform()->GetChild(0)->GetComponent<PlainState>()->damage = 5.0f;

    Brenvik::CloneCopy::CopyComponents(source, target);
    Ref<DamageState> copied = target->GetComponent<DamageState>();
    EXPECT_FLOAT_EQ(copied->damage, 2.5f);
    EXPECT_EQ(copied->label.Get(), state->label.Get()) << "a reference stays a reference";
    EXPECT_EQ(copied->hooked, 7);
    EXPECT_EQ(copied->get_counter(), 4) << "a marked property";
    EXPECT_EQ(copied->unmarked, 0) << "an unmarked member keeps the target's value";
    EXPECT_FLOAT_EQ(Wheel(target)->damage, 1.25f) << "on an inactive child, through the subclass";
    EXPECT_FLOAT_EQ(target->get_transform()->GetChild(0)->GetComponent<PlainState>()->damage, 5.0f)
        << "an unmarked class is untouched";
    // Two marked components carry the hooked field: the hook runs once for each, after its member.
    EXPECT_EQ(CloneHookLog::calls, (std::vector<int32_t>{7, 0}));
}

TEST_F(CloneCopyTest, AHierarchyWithAnotherNumberOfMarkedComponentsIsRefusedAsAWhole)
{
    Ref<QuarnEngine::GameObject> source = MakeHierarchy("source");
    Ref<QuarnEngine::GameObject> target = Make("short");
    target->AddComponent<DamageState>();
    source->GetComponent<DamageState>()->damage = 2.0f;
    LogCapture log;
    Brenvik::CloneCopy::CopyComponents(source, target);
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_FLOAT_EQ(target->GetComponent<DamageState>()->damage, 0.0f) << "nothing copied";
    EXPECT_TRUE(CloneHookLog::calls.empty());

    Brenvik::CloneCopy::CopyComponents(source, Ref<QuarnEngine::GameObject>());
    EXPECT_EQ(CountOf(log, LogType::Error), 1) << "a missing target does nothing";
}
} // namespace GameTests
