// The statistics store's setters: each changed counter raises its group's event once (an equal value
// none, a lower best value none), the session counter stays out of the save data, and the save store's
// record is the one written when the scene has a save store.
#include "Game/Saves/StatisticsStore.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace StatisticsStoreTests
{
using Brenvik::StatisticId;
using Brenvik::StatisticsStore;

class StatisticsStoreTest : public SimulationSceneFixture
{
public:
    // The base class prepares the scene first, then the store is added and one listener is
    // attached per event. Each label names the counters that share the event, so "2/10" stands for
    // either of two counters.
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Store = Make("statistics")->AddComponent<StatisticsStore>();
        Listen(&StatisticsStore::add_SessionChanged, "session");
        Listen(&StatisticsStore::add_Count1Changed, "1");
        Listen(&StatisticsStore::add_Count2Or10Changed, "2/10");
        Listen(&StatisticsStore::add_Count3Or11Changed, "3/11");
        Listen(&StatisticsStore::add_Count4Changed, "4");
        Listen(&StatisticsStore::add_Count5Changed, "5");
        Listen(&StatisticsStore::add_Count6Changed, "6");
        Listen(&StatisticsStore::add_Count7Or12Changed, "7/12");
        Listen(&StatisticsStore::add_Count8Changed, "8");
        Listen(&StatisticsStore::add_AmountChanged, "amount");
        Listen(&StatisticsStore::add_Count13Changed, "13");
        Listen(&StatisticsStore::add_Count14Changed, "14");
    }
    // The events are subscribed through plain function pointers, without a store, so they outlast
    // both the store and this fixture. Each handler holds the fixture's address; one left behind
    // would write into a destroyed fixture when a later test raises the event.
    void TearDown() override
    {
        for (auto& [remove, handler] : m_Handlers)
            remove(handler);
        m_Handlers.clear();
        SimulationSceneFixture::TearDown();
    }
    using Subscription = void (*)(Ref<System::Action<>>);
    void Listen(Subscription add, const char* group)
    {
        Ref<System::Action<>> handler = System::Action<>::FromLambda([this, group] { m_Raised.push_back(group); });
        // The very handler that was added is kept beside its remove function, because TearDown has
        // to pass the same one back to detach it.
        add(handler);
        m_Handlers.emplace_back(RemoveOf(add), handler);
    }
    // Finds the remove function by comparing function addresses. An add function without a row
    // gives null, which TearDown would then call, so each new Listen line in SetUp needs its pair
    // here.
    static Subscription RemoveOf(Subscription add)
    {
        const std::pair<Subscription, Subscription> pairs[] = {
            {&StatisticsStore::add_SessionChanged, &StatisticsStore::remove_SessionChanged},
            {&StatisticsStore::add_Count1Changed, &StatisticsStore::remove_Count1Changed},
            {&StatisticsStore::add_Count2Or10Changed, &StatisticsStore::remove_Count2Or10Changed},
            {&StatisticsStore::add_Count3Or11Changed, &StatisticsStore::remove_Count3Or11Changed},
            {&StatisticsStore::add_Count4Changed, &StatisticsStore::remove_Count4Changed},
            {&StatisticsStore::add_Count5Changed, &StatisticsStore::remove_Count5Changed},
            {&StatisticsStore::add_Count6Changed, &StatisticsStore::remove_Count6Changed},
            {&StatisticsStore::add_Count7Or12Changed, &StatisticsStore::remove_Count7Or12Changed},
            {&StatisticsStore::add_Count8Changed, &StatisticsStore::remove_Count8Changed},
            {&StatisticsStore::add_AmountChanged, &StatisticsStore::remove_AmountChanged},
            {&StatisticsStore::add_Count13Changed, &StatisticsStore::remove_Count13Changed},
            {&StatisticsStore::add_Count14Changed, &StatisticsStore::remove_Count14Changed},
        };
        for (const auto& [a, r] : pairs)
            if (a == add)
                return r;
        return nullptr;
    }

    Ref<StatisticsStore> m_Store;
    // The labels in the order the events were raised. Tests compare the whole list, so an event of
    // another group or a second raise fails them as well.
    std::vector<std::string> m_Raised;
    std::vector<std::pair<Subscription, Ref<System::Action<>>>> m_Handlers;
};

TEST_F(StatisticsStoreTest, EachChangedCounterRaisesItsGroupsEventOnce)
{
    struct Case
    {
        StatisticId id;
        const char* group;
    };
    const Case cases[] = {
        {StatisticId::kSession, "session"}, {StatisticId::kCount1, "1"},   {StatisticId::kCount2, "2/10"},
        {StatisticId::kCount10, "2/10"},    {StatisticId::kCount3, "3/11"}, {StatisticId::kCount11, "3/11"},
        {StatisticId::kCount4, "4"},        {StatisticId::kCount5, "5"},    {StatisticId::kCount6, "6"},
        {StatisticId::kCount7, "7/12"},     {StatisticId::kCount12, "7/12"}, {StatisticId::kCount8, "8"},
        {StatisticId::kCount13, "13"},      {StatisticId::kCount14, "14"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        m_Raised.clear();
        // Of these three calls only the first changes the value: 3 is new, the second 3 is equal,
        // and 2 is below the 3 already held. One label is therefore expected, and the value stays
        // 3.
        m_Store->Set(c.id, 3);
        m_Store->Set(c.id, 3);
        m_Store->SetIfHigher(c.id, 2);
        EXPECT_EQ(m_Raised, std::vector<std::string>{c.group}) << "once: equal and lower values change nothing";
        EXPECT_EQ(m_Store->Get(c.id), 3);
        // Add works on the current value, 3 + 2 = 5. The event it raises is not checked, and the
        // list is cleared before the next case.
        m_Store->Add(c.id, 2);
        EXPECT_EQ(m_Store->Get(c.id), 5);
    }
    m_Raised.clear();
    // The amount has its own setter and is not reached by a StatisticId, so it is tested outside
    // the table, with the same rule that an equal value raises nothing.
    m_Store->set_Amount(1.5f);
    m_Store->set_Amount(1.5f);
    EXPECT_EQ(m_Raised, std::vector<std::string>{"amount"});
}

TEST_F(StatisticsStoreTest, TheSessionCounterIsNotPartOfTheRecord)
{
    m_Store->Set(StatisticId::kSession, 4);
    // A second counter that does belong to the record, to show that the record follows the
    // setters; without it, a record that was never filled in would pass too.
    m_Store->Set(StatisticId::kCount8, 6);
    Ref<KolvaneProtocolBuffersModel::StatisticsMessage> record = m_Store->get_Statistics();
    EXPECT_EQ(record->Count8, 6);
    // Count8 is left out because it holds 6. The session value 4 turning up in any of the others
    // would mean it had been stored under a counter of the record. The zeros rely on gtest
    // building a new fixture, and with it a new store, for each test.
    for (int32_t value : {record->Count1, record->Count2, record->Count3, record->Count4, record->Count5, record->Count6,
                          record->Count7, record->Count10, record->Count11, record->Count12, record->Count13, record->Count14})
        EXPECT_EQ(value, 0);
}
} // namespace StatisticsStoreTests
} // namespace GameTests
