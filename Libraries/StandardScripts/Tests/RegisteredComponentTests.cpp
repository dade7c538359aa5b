// Components registered by type: each live instance under its own type and every base type below the
// root, in the order they woke, out again when torn down; a second wake and a tear-down of an instance
// not registered are warned of.
#include "Libraries/StandardScripts/Tests/PoolTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <cstring>

namespace StandardScriptsTests
{
namespace
{
class RegisteredComponentTest : public StandardScriptsFixture
{
protected:
    // The length is read without a null check, so the lookup must answer with an array even for a
    // type that has no instances.
    template <class T> static int32_t CountOf() { return Ostrevan::RegisteredComponent::GetAllOfType(ScriptRuntime::TypeOf<T>())->Length(); }
    // Counts entries of warning type whose message contains the text. An error with the same words
    // would not count.
    int Warnings(const char* containing) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (entry.type == LogType::Warning && std::strstr(entry.message.c_str(), containing) != nullptr)
                ++count;
        return count;
    }
};
} // namespace

TEST_F(RegisteredComponentTest, InstancesAreListedUnderTheirTypeAndEveryBaseBelowTheRoot)
{
    EXPECT_EQ(CountOf<RegisteredProbe>(), 0);
    Ref<RegisteredProbe> base = Make("base")->AddComponent<RegisteredProbe>();
    // A child is listed twice over, under its own type and under its base, which makes 1 for the
    // child type and 2 for the base type.
    Ref<RegisteredProbeChild> child = Make("child")->AddComponent<RegisteredProbeChild>();
    EXPECT_EQ(CountOf<RegisteredProbeChild>(), 1);
    ASSERT_EQ(CountOf<RegisteredProbe>(), 2);
    Ref<System::Array<Ostrevan::RegisteredComponent>> all =
        Ostrevan::RegisteredComponent::GetAllOfType(ScriptRuntime::TypeOf<RegisteredProbe>());
    EXPECT_EQ((*all)[0].Get(), base.Get()) << "in waking order";
    EXPECT_EQ((*all)[1].Get(), child.Get());
    EXPECT_EQ(CountOf<Ostrevan::RegisteredComponent>(), 0) << "the root lists nothing";

    // Tearing down the child must take it out of both lists and leave the base instance: 2 - 1 =
    // 1.
    QuarnEngine::Object::DestroyImmediate(child->get_gameObject());
    EXPECT_EQ(CountOf<RegisteredProbeChild>(), 0);
    EXPECT_EQ(CountOf<RegisteredProbe>(), 1);
    // Regular waking and tear-down are silent; warnings are kept for the misuse in the next test.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(RegisteredComponentTest, AWakeTwiceAndATearDownOfAnInstanceNotRegisteredAreWarnedOf)
{
    Ref<RegisteredProbe> probe = Make("probe")->AddComponent<RegisteredProbe>();
    // Cleared so that the count of entries at the end covers just the calls made by hand below.
    m_Log.Clear();
    // AddComponent has already woken the probe, so this is its second wake: it is warned of and
    // must not add a second listing.
    probe->Awake();
    EXPECT_EQ(Warnings("probe is registered already"), 1);
    EXPECT_EQ(CountOf<RegisteredProbe>(), 1) << "listed once";
    // Called directly, the tear-down takes the probe off the list while the object itself lives
    // on, so it can be torn down and woken again.
    probe->OnDestroy();
    EXPECT_EQ(CountOf<RegisteredProbe>(), 0);
    probe->OnDestroy();
    // The two flags in the message describe the probe's state: no longer registered, and already
    // unregistered once.
    EXPECT_EQ(Warnings("probe is not registered (registered false, unregistered true)"), 1);
    probe->Awake();
    EXPECT_EQ(CountOf<RegisteredProbe>(), 1) << "a recycled object registers again";
    // One warning for the second wake and one for the second tear-down. The last wake adds none,
    // as the earlier tear-down must not block a new registration.
    EXPECT_EQ(m_Log.GetEntries().size(), 2u);
}
} // namespace StandardScriptsTests
