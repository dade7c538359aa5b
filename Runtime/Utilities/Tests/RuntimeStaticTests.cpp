/*
 * Exercises RuntimeStatic, a holder that allocates its object on first use or in a registry's
 * start-up pass and destroys it in the clean-up pass. The probe types note constructions and
 * destructions in shared records, which the fixture empties before each test. Nearly all
 * registrations go to the fixture's own registry, so its passes can run without touching the
 * process-wide one. A holder that leaves scope only unlinks itself, so a test that has created an
 * object runs the passes first.
 */
#include "Runtime/Utilities/RuntimeStatic.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace RuntimeStaticTests
{
// Every probe notes its construction and destruction here, by name.
std::vector<std::string> s_Events;
// Atomic because racing threads may construct probes. s_Events is a plain vector, so the probes
// that write to it are used from one thread at a time.
std::atomic<int> s_Constructions{0};

// The number makes each probe a type of its own and names it in the events: Probe<2> writes
// "create 2" and "destroy 2".
template <int kName> struct Probe
{
    Probe()
    {
        ++s_Constructions;
        s_Events.push_back("create " + std::to_string(kName));
    }
    ~Probe() { s_Events.push_back("destroy " + std::to_string(kName)); }
    int value = kName;
};

// Keeps the label its constructor receives, so a test can see which one the holder handed over.
struct LabelledProbe
{
    explicit LabelledProbe(MemLabelId l) : label(l) {}
    MemLabelId label;
};

// Needs a stricter alignment than the holder's minimum of 16 bytes.
struct alignas(64) WideProbe
{
    char bytes[64];
};

// Slow to construct, so that racing first users really overlap inside Initialize.
struct SlowProbe
{
    SlowProbe()
    {
        ++s_Constructions;
        Thread::Sleep(0.02);
    }
};

// A namespace-scope static must be ready before any dynamic initialiser runs.
constinit RuntimeStatic<Probe<0>> s_Namespaced(kMemUtility);

class RuntimeStaticFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both records are globals, so without this a test would also see the events of the one
        // before.
        s_Events.clear();
        s_Constructions = 0;
    }
    // Destroys every object the registered statics hold; a test calls it before its statics go
    // out of scope, as their exit-time unlink leaves the objects alone.
    void DestroyAll()
    {
        // Clean-up leaves alone a static that no initialisation pass has reached, so running
        // RunCleanup by itself could leave objects alive.
        m_Registry.RunInitializations();
        m_Registry.RunCleanup();
    }

    // A fixture member outlives the locals of the test body, so holders declared in a test can
    // still unlink from this registry when they go out of scope.
    InitCleanupRegistry m_Registry;
};
} // namespace RuntimeStaticTests

using RuntimeStaticTests::Probe;
using RuntimeStaticTests::RuntimeStaticFixture;
using RuntimeStaticTests::s_Constructions;
using RuntimeStaticTests::s_Events;

TEST_F(RuntimeStaticFixture, CreatesObjectOnceUnderItsLabelWhenFirstUsed)
{
    RuntimeStatic<Probe<1>> holder(kMemUtility);
    holder.Register(m_Registry);
    // Registering creates nothing, and GetIfCreated only looks: it gives null until the first real
    // use.
    EXPECT_FALSE(holder.IsCreated());
    EXPECT_EQ(holder.GetIfCreated(), nullptr);

    // The recorder starts just before the first use, so the object's own allocation is the only
    // one it should see.
    AllocationRecorder recorder;
    Probe<1>* first = holder.Get();
    EXPECT_TRUE(recorder.IsLive(first));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(holder->value, 1);
    EXPECT_EQ(&*holder, first);
    // The object exists already, so the callback must not run; if it did, FAIL would report it.
    holder.Initialize(sizeof(Probe<1>), [](void*, MemLabelId) { FAIL() << "constructor of a created static ran"; });

    EXPECT_EQ(s_Constructions, 1);
    ASSERT_EQ(recorder.Allocations(), 1u); // a second Initialize allocates nothing
    const RecordedAllocation& allocation = recorder.Records()[0];
    EXPECT_EQ(allocation.label, kMemUtility);
    EXPECT_EQ(allocation.alignment, 16u);
    EXPECT_EQ(allocation.size, sizeof(Probe<1>));
    EXPECT_STREQ(allocation.file, "Runtime/Utilities/RuntimeStatic.h");
    EXPECT_EQ(allocation.line, 13);

    m_Registry.RunCleanup(); // never initialised by a pass, so the object stays
    EXPECT_TRUE(holder.IsCreated());
    m_Registry.RunInitializations();
    m_Registry.RunCleanup();
    EXPECT_FALSE(holder.IsCreated());
    EXPECT_FALSE(recorder.IsLive(first)); // freed, and under the label it was allocated with
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST_F(RuntimeStaticFixture, PassesItsLabelAndAlignmentWhenObjectTakesThem)
{
    RuntimeStatic<RuntimeStaticTests::LabelledProbe> labelled(kMemShader);
    // The arrow operator creates the object as Get does, so this first use is what hands over the
    // label.
    EXPECT_EQ(labelled->label, kMemShader);
    RuntimeStatic<RuntimeStaticTests::WideProbe> wide(kMemUtility);
    EXPECT_EQ(wide.GetAlignment(), 64u); // 16 at least, more when the type needs it
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.Get()) % 64, 0u);
    // A static may be used before it is registered; it only has to be registered before the passes
    // that free its object.
    labelled.Register(m_Registry);
    wide.Register(m_Registry);
    DestroyAll();
}

TEST_F(RuntimeStaticFixture, CreatesOnlyStartupStaticsInRegistryOrderWhenStartupPassRuns)
{
    RuntimeStatic<Probe<1>, RuntimeStaticCreation::AtStartup> normal(kMemUtility);
    RuntimeStatic<Probe<2>, RuntimeStaticCreation::AtStartup> early(kMemUtility, -1);
    RuntimeStatic<Probe<3>> lazy(kMemUtility);
    normal.Register(m_Registry);
    early.Register(m_Registry);
    lazy.Register(m_Registry);

    m_Registry.RunInitializations();
    // Order -1 comes before 0 although that static was registered second, and the lazy one leaves
    // no event.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"create 2", "create 1"}));
    EXPECT_FALSE(lazy.IsCreated());
    EXPECT_EQ(early.GetOrder(), -1);
    DestroyAll();
}

TEST_F(RuntimeStaticFixture, DestroysInReverseRegistryOrderWhenShutdownPassRuns)
{
    RuntimeStatic<Probe<1>> a(kMemUtility);
    RuntimeStatic<Probe<2>> b(kMemUtility, -1); // created before, destroyed after the order-0 ones
    RuntimeStatic<Probe<3>> c(kMemUtility);
    a.Register(m_Registry);
    b.Register(m_Registry);
    c.Register(m_Registry);
    // Clean-up needs this earlier pass in order to act on the statics. They are lazy, so it
    // creates none of them.
    m_Registry.RunInitializations();
    // The objects are created in the order c, a, b, so that the expected result follows from the
    // registry's order and not simply from reversing the creations.
    c.Get();
    a.Get();
    b.Get();
    s_Events.clear();

    m_Registry.RunCleanup();
    // Equal orders go by record address: a before c in this frame, so c is destroyed first.
    const bool aFirst = &a.GetRegistrationNode() < &c.GetRegistrationNode();
    // b has order -1 and so goes last in either case. With a at the lower address the registry
    // runs b, a, c, and clean-up takes them backwards: 3, 1, 2.
    const std::vector<std::string> expected = aFirst ? std::vector<std::string>{"destroy 3", "destroy 1", "destroy 2"}
                                                     : std::vector<std::string>{"destroy 1", "destroy 3", "destroy 2"};
    EXPECT_EQ(s_Events, expected);
    EXPECT_FALSE(a.IsCreated());
    EXPECT_FALSE(b.IsCreated());
}

TEST_F(RuntimeStaticFixture, CreatesObjectAnewWhenUsedAfterShutdownPass)
{
    RuntimeStatic<Probe<4>> holder(kMemUtility);
    holder.Register(m_Registry);
    m_Registry.RunInitializations();
    holder.Get();
    m_Registry.RunCleanup();
    ASSERT_FALSE(holder.IsCreated());
    EXPECT_EQ(holder->value, 4);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"create 4", "destroy 4", "create 4"}));
    // The second object needs passes of its own, since the earlier clean-up dealt only with the
    // first.
    DestroyAll();
}

TEST_F(RuntimeStaticFixture, DoesNothingWhenDestroyedBeforeCreation)
{
    RuntimeStatic<Probe<5>> holder(kMemUtility);
    holder.Register(m_Registry);
    m_Registry.RunInitializations();
    // Clean-up reaches a registered static that holds no object. An empty event list shows that it
    // neither ran a destructor nor created an object just to destroy it.
    m_Registry.RunCleanup();
    EXPECT_TRUE(s_Events.empty());
}

TEST_F(RuntimeStaticFixture, ConstructsOnceAndSharesObjectWhenManyThreadsUseItFirstTogether)
{
    RuntimeStatic<RuntimeStaticTests::SlowProbe> holder(kMemUtility);
    holder.Register(m_Registry);
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    RuntimeStaticTests::SlowProbe* seen[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // Each thread reports in and then waits for go, so all eight are released together
                // and their first calls to Get overlap.
                ++ready;
                while (!go.load(std::memory_order_acquire))
                    Thread::YieldThread();
                // Each thread writes only its own slot, and the slots are read after the joins, so
                // the plain array needs no lock.
                seen[i] = holder.Get();
            });
    while (ready.load() != kThreads)
        Thread::YieldThread();
    go.store(true, std::memory_order_release);
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(s_Constructions, 1);
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(seen[i], holder.GetIfCreated()) << "thread " << i;
    DestroyAll();
}

TEST_F(RuntimeStaticFixture, CutsNamesTo31BytesWhenSettingAllocationNames)
{
    RuntimeStatic<Probe<6>> holder(kMemUtility);
    EXPECT_STREQ(holder.GetAreaName(), "");
    // Nine characters over the limit; the 11-character object name below must stay whole.
    const std::string forty(40, 'n');
    holder.SetAllocationNames(forty.c_str(), "LogMessages");
    EXPECT_EQ(std::string(holder.GetAreaName()), forty.substr(0, 31));
    EXPECT_STREQ(holder.GetObjectName(), "LogMessages");

    // Exactly at the limit, where nothing may be cut.
    const std::string exact(31, 'x');
    holder.SetAllocationNames(exact.c_str(), nullptr);
    EXPECT_EQ(std::string(holder.GetAreaName()), exact);
    EXPECT_STREQ(holder.GetObjectName(), ""); // null is taken as ""
}

TEST_F(RuntimeStaticFixture, LinksOnceAndLeavesRegistryWhenRegisteredTwiceThenDestroyed)
{
    {
        RuntimeStatic<Probe<7>> holder(kMemUtility);
        holder.Register(m_Registry);
        // Linking the node a second time could make it point to itself; the null next below shows
        // a single entry and an ended list.
        holder.Register(m_Registry);
        EXPECT_TRUE(holder.IsRegistered());
        EXPECT_EQ(m_Registry.GetHead(), &holder.GetRegistrationNode());
        EXPECT_EQ(holder.GetRegistrationNode().next, nullptr);
        EXPECT_EQ(holder.GetRegistrationNode().order, 0);
    }
    EXPECT_EQ(m_Registry.GetHead(), nullptr); // the exit-time unlink
}

TEST_F(RuntimeStaticFixture, RegistersWithProcessWideRegistryByDefault)
{
    using RuntimeStaticTests::s_Namespaced;
    EXPECT_FALSE(s_Namespaced.IsRegistered());
    // Without an argument the global registry is used. This static outlives the test, so it is
    // unregistered at the end to leave that registry without it.
    s_Namespaced.Register();
    EXPECT_TRUE(InitCleanupRegistry::GetGlobal().Contains(s_Namespaced.GetRegistrationNode()));
    // userData is compared with the address of the base part, hence the cast before the
    // comparison.
    EXPECT_EQ(s_Namespaced.GetRegistrationNode().userData, static_cast<RuntimeStaticBase*>(&s_Namespaced));
    s_Namespaced.Unregister();
    EXPECT_FALSE(InitCleanupRegistry::GetGlobal().Contains(s_Namespaced.GetRegistrationNode()));
}
