// Portal pairs in the building interaction: pair numbers pairing up as portals start, the first free
// number, partners, relinking two pairs into two others, and the look of each end rebuilt from the
// mapping of its pair number.
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisual.h"
#include "Game/Portals/PortalVisualMapping.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

#include <vector>

namespace GameTests
{
using Brenvik::Portal;
using Brenvik::PortalPairRegistry;

namespace
{
// Works with a real registry that portals join by themselves as they start, so tests build pairs
// simply by making portals in order: the first of a number becomes end 0, the second end 1.
class PortalPairTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Broadcaster = MakeLevelState(0);
        m_Registry = Make("pairs")->AddComponent<PortalPairRegistry>();
    }

    // Returns a portal that has already registered, so the order of calls decides the order of the
    // records and which end each portal gets.
    Ref<Portal> MakePortal(int32_t pair)
    {
        Ref<QuarnEngine::GameObject> object = Make("portal");
        // The number must be set before the portal wakes, or it would register under its default
        // one.
        object->SetActive(false);
        Ref<Portal> portal = object->AddComponent<Portal>();
        portal->pairNumber = pair;
        object->SetActive(true);
        // Waking alone is not enough: the portal joins its pair when it starts, which takes
        // frames.
        RunFrame();
        RunFrame();
        return portal;
    }

    // Each record as its two portals (null for a missing second).
    std::vector<std::pair<Portal*, Portal*>> Records()
    {
        // Raw pointers make the comparison one of identity, and the order of the records counts as
        // well. They own nothing, so the portals must outlive the result.
        std::vector<std::pair<Portal*, Portal*>> out;
        for (int32_t i = 0; i < m_Registry->pairs->Count(); ++i)
            out.emplace_back((*m_Registry->pairs)[i]->first.Get(), (*m_Registry->pairs)[i]->second.Get());
        return out;
    }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<PortalPairRegistry> m_Registry;
};
} // namespace

TEST_F(PortalPairTest, PortalsOfOneNumberPairUpAndAThirdReplacesTheSecond)
{
    Ref<Portal> a = MakePortal(5);
    Ref<Portal> b = MakePortal(5);
    ASSERT_EQ(Records(), (std::vector<std::pair<Portal*, Portal*>>{{a.Get(), b.Get()}}));
    EXPECT_EQ(a->pairEnd, 0);
    EXPECT_EQ(b->pairEnd, 1);
    EXPECT_EQ(m_Registry->GetPartner(a).Get(), b.Get());
    EXPECT_EQ(m_Registry->GetPartner(b).Get(), a.Get());
    // The first portal keeps its place and c takes over the second. b still carries the number 5
    // but has no record, so asking for its partner throws.
    Ref<Portal> c = MakePortal(5);
    EXPECT_EQ(Records(), (std::vector<std::pair<Portal*, Portal*>>{{a.Get(), c.Get()}}));
    EXPECT_EQ(m_Registry->GetPartner(a).Get(), c.Get());
    EXPECT_THROW(m_Registry->GetPartner(b), ScriptRuntime::ManagedException) << "b is in no pair any more";
}

TEST_F(PortalPairTest, TheNextFreeNumberIsTheSmallestNoFirstPortalCarries)
{
    struct Case
    {
        std::vector<int32_t> pairs;
        int32_t next;
    };
    // With 0, 1 and 3 taken the gap at 2 comes first; once 2 is filled the answer is 4. Two
    // portals of number 1 form one pair and leave 0 free.
    const Case cases[] = {{{}, 0}, {{0, 1, 3}, 2}, {{0, 1, 3, 2}, 4}, {{1, 1}, 0}};
    for (const Case& c : cases)
    {
        std::vector<Ref<Portal>> made;
        for (int32_t pair : c.pairs)
            made.push_back(MakePortal(pair));
        EXPECT_EQ(m_Registry->NextFreePairId(), c.next) << made.size() << " portals";
        // Destroyed at once rather than at the end of the frame, so that the registry is empty
        // before the next case, as the check below confirms.
        for (const Ref<Portal>& portal : made)
            QuarnEngine::Object::DestroyImmediate(portal->get_gameObject());
        ASSERT_EQ(m_Registry->pairs->Count(), 0);
    }
    // One portal a number is enough to use it up; no second end is needed. With the whole range
    // taken the search throws instead of returning a number out of range.
    for (int32_t pair = 0; pair < PortalPairRegistry::kPairIdCount; ++pair)
        MakePortal(pair);
    EXPECT_THROW(m_Registry->NextFreePairId(), ScriptRuntime::ManagedException) << "all ten in use";
}

TEST_F(PortalPairTest, UnregisteringASecondPortalRemovesTheWholePair)
{
    Ref<Portal> a = MakePortal(2);
    Ref<Portal> b = MakePortal(2);
    Ref<Portal> other = MakePortal(7);
    // b is the second end, yet the record goes with it, so a is left without a pair too. The lone
    // portal of number 7 is untouched.
    m_Registry->Unregister(b);
    EXPECT_EQ(Records(), (std::vector<std::pair<Portal*, Portal*>>{{other.Get(), nullptr}}));
    m_Registry->Unregister(a);
    EXPECT_EQ(m_Registry->pairs->Count(), 1) << "a portal in no pair changes nothing";
}

TEST_F(PortalPairTest, RelinkingPairsTheTwoPortalsAndTheirFormerPartners)
{
    Ref<Portal> a = MakePortal(0);
    Ref<Portal> a2 = MakePortal(0);
    Ref<Portal> b = MakePortal(1);
    Ref<Portal> b2 = MakePortal(1);
    // Before: {a, a2} under 0 and {b, b2} under 1. The new pair takes a's number, so b changes
    // from 1 to 0; the former partners get b's old number, so a2 changes from 0 to 1. b moves from
    // end 0 to end 1 and a2 from end 1 to end 0.
    m_Registry->Relink(a, b);
    EXPECT_EQ(Records(), (std::vector<std::pair<Portal*, Portal*>>{{a.Get(), b.Get()}, {a2.Get(), b2.Get()}}));
    EXPECT_EQ(b->pairNumber, 0);
    EXPECT_EQ(a2->pairNumber, 1);
    EXPECT_EQ(a->pairNumber, 0);
    EXPECT_EQ(b2->pairNumber, 1);
    EXPECT_EQ((std::vector<int32_t>{a->pairEnd, b->pairEnd, a2->pairEnd, b2->pairEnd}), (std::vector<int32_t>{0, 1, 0, 1}));
    // FindPartner asks the portal, not the registry, so the numbers and ends on the portals must
    // match the records.
    EXPECT_EQ(a->FindPartner().Get(), b.Get()) << "the portals themselves agree";
    EXPECT_EQ(a2->FindPartner().Get(), b2.Get());
}

TEST_F(PortalPairTest, RelinkingPartnersOrALonePortalChangesNothingAndLogsOnce)
{
    Ref<Portal> a = MakePortal(0);
    Ref<Portal> a2 = MakePortal(0);
    Ref<Portal> lone = MakePortal(3);
    const auto before = Records();
    // The cases are two portals already paired, a lone second argument and a lone first one. The
    // refusal has to come before any number or record is changed.
    for (const auto& [x, y] : {std::pair{a, a2}, std::pair{a, lone}, std::pair{lone, a2}})
    {
        // A new capture for each case, so each one must log its own error.
        LogCapture log;
        m_Registry->Relink(x, y);
        EXPECT_EQ(CountOf(log, LogType::Error), 1);
        EXPECT_EQ(Records(), before);
        EXPECT_EQ((std::vector<int32_t>{a->pairNumber, a2->pairNumber, lone->pairNumber}), (std::vector<int32_t>{0, 0, 3}));
    }
}

TEST_F(PortalPairTest, TheSecondEndOfAPairShowsOnlyItsColorBLook)
{
    Ref<QuarnEngine::GameObject> lookA = Make("look A");
    Ref<QuarnEngine::GameObject> lookB = Make("look B");
    Ref<QuarnEngine::GameObject> otherLook = Make("other pair's look");
    Ref<Portal> first = MakePortal(3);
    Ref<Portal> second = MakePortal(3);
    Ref<QuarnEngine::GameObject> visualObject = Make("visual", second->get_gameObject());
    Ref<Brenvik::PortalVisual> visual = visualObject->AddComponent<Brenvik::PortalVisual>();
    visual->portal = second;
    // Number 1 must be passed over, and of the two mappings for number 3 the earlier one must win.
    // The portal is end 1 of its pair, which selects colorB and so "look B".
    for (auto [pair, a, b] : {std::tuple{1, otherLook, otherLook}, std::tuple{3, lookA, lookB}, std::tuple{3, otherLook, otherLook}})
    {
        Ref<Brenvik::PortalVisualMapping> mapping = ScriptRuntime::New<Brenvik::PortalVisualMapping>();
        mapping->pairId = pair;
        mapping->colorA = a;
        mapping->colorB = b;
        visual->mappings->Add(mapping);
    }
    // Two leftovers, so that removing just one child would be noticed.
    Make("old look", visualObject);
    Make("older look", visualObject);
    visual->RefreshLook();
    Ref<QuarnEngine::Transform> own = visualObject->get_transform();
    // No frame runs after the refresh, so the old children must be gone from the transform by the
    // time it returns.
    ASSERT_EQ(own->get_childCount(), 1) << "every earlier child went first";
    Ref<QuarnEngine::Transform> look = own->GetChild(0);
    EXPECT_EQ(look->get_name()->ToUtf8(), "look B");
    EXPECT_EQ(look->get_localPosition(), (QuarnEngine::Vector3{}));

    // No mapping has the number 8. The mapping must therefore be found before the old look is
    // cleared, or the portal would be left with none.
    second->pairNumber = 8;
    visual->RefreshLook();
    ASSERT_EQ(own->get_childCount(), 1) << "a number without a mapping keeps the look";
    EXPECT_EQ(own->GetChild(0)->get_name()->ToUtf8(), "look B");
    (void)first;
}
} // namespace GameTests

namespace GameTests
{
TEST_F(PortalPairTest, ANewPairNumberTakesThePortalOutOfItsPairAndIntoTheNumbersOne)
{
    Ref<Portal> a = MakePortal(0);
    Ref<Portal> b = MakePortal(0);
    Ref<Portal> c = MakePortal(4);
    // a was the first end of pair 0. b stays there alone and moves up to first end, while a joins
    // c under 4 as the second end.
    m_Registry->SetPairId(a, 4);
    EXPECT_EQ(a->pairNumber, 4);
    EXPECT_EQ(Records(), (std::vector<std::pair<Portal*, Portal*>>{{b.Get(), nullptr}, {c.Get(), a.Get()}}))
        << "the partner left behind keeps its record";
    EXPECT_EQ((std::vector<int32_t>{a->pairEnd, b->pairEnd, c->pairEnd}), (std::vector<int32_t>{1, 0, 0}));
    // b was alone, so its old record disappears and a new one is added at the end of the list,
    // behind the pair of c and a.
    m_Registry->SetPairId(b, 6);
    EXPECT_EQ(Records(), (std::vector<std::pair<Portal*, Portal*>>{{c.Get(), a.Get()}, {b.Get(), nullptr}}));
}
} // namespace GameTests
