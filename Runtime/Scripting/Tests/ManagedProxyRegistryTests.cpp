#include "Runtime/Scripting/ManagedProxyRegistry.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ManagedProxyRegistryTests
{
std::vector<std::string> g_Calls;
ManagedProxyRegistry* g_Registry = nullptr;

void ResolveA()
{
    g_Calls.push_back("resolve A");
}
void ReleaseA()
{
    g_Calls.push_back("release A");
}
void ReleaseB()
{
    g_Calls.push_back("release B");
}
void ResolveC()
{
    g_Calls.push_back("resolve C");
}
void ResolveLate()
{
    g_Calls.push_back("resolve late");
}
// Registers a further proxy while the resolve walk runs (its storage may move).
void ResolveAndRegister()
{
    g_Calls.push_back("resolve registering");
    for (int i = 0; i < 200; ++i)
        RegisterManagedProxy(g_Registry, "filler", nullptr, nullptr);
    RegisterManagedProxy(g_Registry, "late", &ResolveLate, nullptr);
}

TEST(ManagedProxyRegistry, WalksRunInRegistrationOrderSkippingNullFunctions)
{
    ManagedProxyRegistry registry;
    g_Calls.clear();
    registry.ResolveAll();
    registry.ReleaseAll();
    EXPECT_TRUE(g_Calls.empty()); // nothing registered: both walks do nothing

    RegisterManagedProxy(&registry, "A", &ResolveA, &ReleaseA);
    RegisterManagedProxy(&registry, "B", nullptr, &ReleaseB);
    RegisterManagedProxy(&registry, "C", &ResolveC, nullptr);
    ASSERT_EQ(registry.GetCount(), 3u);
    EXPECT_STREQ(registry.GetEntry(1).name, "B");

    registry.ResolveAll();
    registry.ReleaseAll(); // not reversed
    registry.ResolveAll(); // a second load resolves everything again, in the same order
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"resolve A", "resolve C", "release A", "release B", "resolve A", "resolve C"}));
}

TEST(ManagedProxyRegistry, ProxyAddedDuringAWalkIsVisitedInThatWalk)
{
    ManagedProxyRegistry registry;
    g_Registry = &registry;
    RegisterManagedProxy(&registry, "registering", &ResolveAndRegister, nullptr);
    g_Calls.clear();
    registry.ResolveAll();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"resolve registering", "resolve late"}));
    EXPECT_EQ(registry.GetCount(), 202u);
    g_Registry = nullptr;
}

TEST(ManagedProxyRegistry, RegistryExistsAfterStartupAndRegisteringWithoutOneDoesNothing)
{
    // The player's runtime statics created it (the test main starts them as the player does).
    EXPECT_NE(GetManagedProxyRegistry(), nullptr);
    RegisterManagedProxy(nullptr, "nowhere", &ResolveA, &ReleaseA); // outside the lifetime: ignored
}

// Proxies of the process-wide registry, added once: they note whether the common table was filled
// when they ran, so the test sees that resolving comes after the table and releasing before it clears.
std::vector<std::string> g_Events;
void ProxyResolveFirst()
{
    g_Events.push_back(GetCommonScriptingClasses().string != nullptr ? "resolve first (table filled)"
                                                                     : "resolve first");
}
void ProxyReleaseFirst()
{
    g_Events.push_back(GetCommonScriptingClasses().string != nullptr ? "release first (table filled)"
                                                                     : "release first");
}
void ProxyReleaseSecond()
{
    g_Events.push_back("release second");
}
void ProxyResolveThird()
{
    g_Events.push_back("resolve third");
}

class ManagedProxyRegistryFixture : public ScriptingTests::ScriptingFixture
{
protected:
    void SetUp() override
    {
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            ManagedProxyRegistry* registry = GetManagedProxyRegistry();
            RegisterManagedProxy(registry, "First", &ProxyResolveFirst, &ProxyReleaseFirst);
            RegisterManagedProxy(registry, "Second", nullptr, &ProxyReleaseSecond);
            RegisterManagedProxy(registry, "Third", &ProxyResolveThird, nullptr);
        }
        ScriptingFixture::SetUp();
    }
};

TEST_F(ManagedProxyRegistryFixture, ProxiesReleaseBeforeEveryUnloadAndResolveAfterEveryLoad)
{
    g_Events.clear();
    m_Manager->InitializeCommonClasses(); // a reload: tear-down, then set-up
    EXPECT_EQ(g_Events, (std::vector<std::string>{"release first (table filled)", "release second",
                                                  "resolve first (table filled)", "resolve third"}));
    g_Events.clear();
    DestroyManager();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"release first", "release second"}));
}
} // namespace ManagedProxyRegistryTests
