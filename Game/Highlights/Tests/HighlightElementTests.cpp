// Highlight elements of connectable objects: the states a connection's source gives every element, the
// relations each kind finds through the switch and portal registries, and the registry's counts and
// announcements.
#include "Game/EditorHandles/Tests/ConnectionScene.h"
#include "Game/Tests/LogCounting.h"

#include <vector>

namespace GameTests
{
using Brenvik::HighlightStates::kDimmed;
using Brenvik::HighlightStates::kNone;
using Brenvik::HighlightStates::kShown;
using Brenvik::HighlightStates::kSource;
using Brenvik::IHighlightElement;

namespace
{
class HighlightElementTest : public ConnectionScene
{
public:
    void SetUp() override
    {
        ConnectionScene::SetUp();
        MakeConnectionScene();
    }
};
} // namespace

// Three connections run over one set of elements. The source itself reads kSource, others of its
// class are dimmed and the other classes are shown, except that a portal's own partner stays shown
// although it is of the same class.
TEST_F(HighlightElementTest, TheSourceIsMarkedItsKindDimmedAndTheRestShownUntilTheConnectionEnds)
{
    // Pair 1 first: a new portal starts in pair 0, taking the second place of a full pair 0.
    Ref<Brenvik::PairHighlight> b = MakePortal(1, 3.0f);
    Ref<Brenvik::PairHighlight> a = MakePortal(0, 1.0f);
    Ref<Brenvik::PairHighlight> a2 = MakePortal(0, 2.0f);
    Ref<Brenvik::SwitchHighlight> s1 = MakeSwitch();
    Ref<Brenvik::SwitchHighlight> s2 = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> t1 = MakeTarget();
    Ref<Brenvik::SwitchTargetHighlight> t2 = MakeTarget(false);
    // The order must match the columns of Case::states, because the states are collected in this
    // order and compared by position.
    const std::vector<Ref<IHighlightElement>> all = {a, a2, b, s1, s2, t1, t2};
    struct Case
    {
        const char* name;
        Ref<IHighlightElement> source;
        std::vector<int32_t> states; // a, a', b, s1, s2, t1, t2
    };
    // In the portal row a is the source, its partner a2 stays shown and only b, from pair 1, is
    // dimmed. In the target row t1 is dimmed although it was made with another flag than t2, so
    // the class decides and not the flag.
    const Case cases[] = {
        {"from a switch", s1, {kShown, kShown, kShown, kSource, kDimmed, kShown, kShown}},
        {"from a portal", a, {kSource, kShown, kDimmed, kShown, kShown, kShown, kShown}},
        {"from a switch target", t2, {kShown, kShown, kShown, kShown, kShown, kDimmed, kSource}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every element, the source included, is told of the same source before any state is read.
        for (const Ref<IHighlightElement>& element : all)
            element->UpdateState(c.source);
        std::vector<int32_t> states;
        for (const Ref<IHighlightElement>& element : all)
            states.push_back(element->get_State());
        EXPECT_EQ(states, c.states);
        // Clearing here also gives the next case a fresh start, so a state left from one source
        // cannot pass for the result of the next.
        for (const Ref<IHighlightElement>& element : all)
            element->set_State(kNone);
        for (const Ref<IHighlightElement>& element : all)
            EXPECT_EQ(element->get_State(), kNone) << "the end of a connection";
    }
}

// Traced: the first write of kShown raises told to 1, the second equal write leaves it, and the
// update with the element as its own source changes the state to kSource and raises told to 2.
TEST_F(HighlightElementTest, TheStateWriteNotifiesOnlyAChange)
{
    Ref<Brenvik::SwitchHighlight> element = MakeSwitch();
    int32_t told = 0;
    element->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&told](Ostrevan::IChangeSource*) { ++told; }));
    element->set_State(kShown);
    element->set_State(kShown);
    element->UpdateState(element);
    EXPECT_EQ(element->get_State(), kSource);
    EXPECT_EQ(told, 2);
}

TEST_F(HighlightElementTest, ASwitchIsRelatedToTheTargetsOnTheListsTheyListenOn)
{
    // This switch never gets a subscriber, so it shows later that subscriptions to the channel of
    // s do not leak into another switch.
    Ref<Brenvik::SwitchHighlight> lone = MakeSwitch();
    Ref<Brenvik::SwitchHighlight> s = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> onTarget = MakeTarget(true);
    Ref<Brenvik::SwitchTargetHighlight> offTarget = MakeTarget(false);
    Ref<Brenvik::SwitchTargetHighlight> offOnOnList = MakeTarget(false);
    EXPECT_FALSE(lone->HasRelations()) << "a channel with empty lists";
    EXPECT_TRUE(lone->CollectRelated()->Count() == 0);
    EXPECT_FALSE(s->HasRelations());

    // The first flag puts the target on the channel's on list, the second on its off list. The
    // third target is subscribed to the on list although it was made with false, which is the
    // mismatch checked below.
    onTarget->linked->Subscribe(ChannelOf(s), true, false);
    offTarget->linked->Subscribe(ChannelOf(s), false, true);
    offOnOnList->linked->Subscribe(ChannelOf(s), true, false);
    EXPECT_TRUE(s->HasRelations());
    // The on list's match comes first, then the off list's. The third subscriber is left out
    // although the channel holds it.
    EXPECT_EQ(Objects(s->CollectRelated()), (std::vector<System::Object*>{onTarget.Get(), offTarget.Get()}))
        << "an element listening on the off list is found only through the off list";
    EXPECT_FALSE(lone->HasRelations());

    // The relation has to be found from the target's end too, with the same matching of list and
    // flag.
    EXPECT_EQ(Objects(onTarget->CollectRelated()), (std::vector<System::Object*>{s.Get()}));
    EXPECT_EQ(Objects(offTarget->CollectRelated()), (std::vector<System::Object*>{s.Get()}));
    EXPECT_FALSE(offOnOnList->HasRelations()) << "it listens on the on list, its element on the off list";
    EXPECT_EQ(offOnOnList->CollectRelated()->Count(), 0);
}

TEST_F(HighlightElementTest, APortalIsAlwaysRelatedToItsPartnerInANewListEachTime)
{
    Ref<Brenvik::PairHighlight> a = MakePortal(2, 1.0f);
    Ref<Brenvik::PairHighlight> a2 = MakePortal(2, 2.0f);
    EXPECT_TRUE(a->HasRelations());
    Ref<System::Collections::Generic::List<IHighlightElement>> first = a->CollectRelated();
    Ref<System::Collections::Generic::List<IHighlightElement>> second = a->CollectRelated();
    EXPECT_EQ(Objects(first), (std::vector<System::Object*>{a2.Get()}));
    EXPECT_EQ(Objects(a2->CollectRelated()), (std::vector<System::Object*>{a.Get()}));
    // Both lists are still held here, so different addresses prove two separate lists and not a
    // reused allocation.
    EXPECT_NE(first.Get(), second.Get());
    // Emptying one result must leave the portal's later answers intact; a shared or cached list
    // would come back empty.
    first->Clear();
    EXPECT_EQ(Objects(a->CollectRelated()), (std::vector<System::Object*>{a2.Get()})) << "the caller owns the list";
}

// The per-class count and the element list follow different rules: a repeated registration raises
// the count of switches from 1 to 2, while the list still holds the switch once.
TEST_F(HighlightElementTest, TheRegistryCountsEachClassListsOnceAndAnnouncesBothWays)
{
    Ref<Brenvik::SwitchHighlight> s = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> t = MakeTarget();
    EXPECT_EQ(m_Highlights->GetCount(ScriptRuntime::TypeOf<Brenvik::SwitchHighlight>()), 1);
    EXPECT_EQ(m_Highlights->GetCount(ScriptRuntime::TypeOf<Brenvik::PairHighlight>()), 0);
    std::vector<System::Object*> added;
    std::vector<System::Object*> removed;
    // The listeners are added after both elements have registered, so the vectors hold only what
    // the steps below cause.
    m_Highlights->add_Added(Brenvik::HighlightElementEvent::FromLambda(
        [&added](Ref<IHighlightElement> e) { added.push_back(e.GetObject()); }));
    m_Highlights->add_Removed(Brenvik::HighlightElementEvent::FromLambda(
        [&removed](Ref<IHighlightElement> e) { removed.push_back(e.GetObject()); }));
    m_Highlights->Register(s);
    EXPECT_EQ(m_Highlights->GetCount(ScriptRuntime::TypeOf<Brenvik::SwitchHighlight>()), 2) << "counts are not guarded";
    EXPECT_EQ(Objects(m_Highlights->get_Elements()), (std::vector<System::Object*>{s.Get(), t.Get()}));
    // Immediate destruction makes the target unregister within this call, so the list and the
    // count can be checked on the next lines.
    QuarnEngine::Object::DestroyImmediate(t->get_gameObject());
    EXPECT_EQ(Objects(m_Highlights->get_Elements()), (std::vector<System::Object*>{s.Get()}));
    EXPECT_EQ(m_Highlights->GetCount(ScriptRuntime::TypeOf<Brenvik::SwitchTargetHighlight>()), 0);
    // The one announcement of s comes from the repeated registration, so an element already listed
    // is announced again.
    EXPECT_EQ(added, (std::vector<System::Object*>{s.Get()}));
    EXPECT_EQ(removed, (std::vector<System::Object*>{t.Get()}));
}

TEST_F(HighlightElementTest, UnregisteringAnElementOfAClassNeverRegisteredRaisesAndChangesNothing)
{
    // One registered element gives the registry something that a failed removal could disturb.
    Ref<Brenvik::SwitchHighlight> s = MakeSwitch();
    Ref<QuarnEngine::GameObject> loose = Make("unregistered portal");
    // The object is made inactive before the component is added, so the portal does not wake and
    // register itself, and its class stays unknown to the registry.
    loose->SetActive(false);
    Ref<Brenvik::PairHighlight> never = loose->AddComponent<Brenvik::PairHighlight>();
    EXPECT_THROW(m_Highlights->Unregister(never), ScriptRuntime::ManagedException);
    EXPECT_EQ(Objects(m_Highlights->get_Elements()), (std::vector<System::Object*>{s.Get()}));
    // The count is still 0 after the exception and has not dropped to -1.
    EXPECT_EQ(m_Highlights->GetCount(ScriptRuntime::TypeOf<Brenvik::PairHighlight>()), 0);
}
} // namespace GameTests
