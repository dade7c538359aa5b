// Method lookups shared by the bridge: through the base classes or not, by names, with flags, and
// below a stop class (overrides declared under a base).
#include "Runtime/Scripting/ScriptingMethodLookup.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include <gtest/gtest.h>

namespace ScriptingMethodLookupTests
{
using ScriptingTests::ScriptingFixture;

// The class that declares the method found; null when none was found.
ScriptingClassPtr DeclaringClass(ScriptingMethodPtr method)
{
    return method != nullptr ? ScriptingMethodGetClass(method) : nullptr;
}

class MethodLookupTest : public ScriptingFixture
{
protected:
    ScriptingClassPtr fast = Game::FastMover::StaticClass();
    ScriptingClassPtr mover = Game::Mover::StaticClass();
    ScriptingClassPtr behaviour = QuarnEngine::ScriptedBehaviour::StaticClass();
};

TEST_F(MethodLookupTest, PlainSearchFindsTheNearestDeclarationUpTheChain)
{
    EXPECT_EQ(DeclaringClass(FindScriptMethod(fast, "Update")), fast);
    EXPECT_EQ(DeclaringClass(FindScriptMethod(fast, "GetSpeed")), mover);
    EXPECT_EQ(DeclaringClass(FindScriptMethod(behaviour, "Update")), behaviour);
    EXPECT_EQ(FindScriptMethod(fast, "NoSuchMethod"), nullptr);
    EXPECT_EQ(FindScriptMethod(nullptr, "Update"), nullptr);

    EXPECT_EQ(DeclaringClass(FindScriptMethodByNames("Game.dll", "Game", "FastMover", "GetSpeed")), mover);
    EXPECT_EQ(FindScriptMethodByNames("Game.dll", "Game", "NoSuchClass", "GetSpeed"), nullptr);
    EXPECT_EQ(FindScriptMethodByNames("NoSuch.dll", "Game", "FastMover", "GetSpeed"), nullptr);
}

TEST_F(MethodLookupTest, FlaggedSearchKeepsToTheClassOrClimbsAsTheFlagsSay)
{
    const struct
    {
        const char* name;
        int32_t flags;
        ScriptingClassPtr declaring;
    } cases[] = {
        {"GetSpeed", 0, mover},
        {"GetSpeed", kScriptingMethodThisClassOnly, nullptr},
        {"Update", kScriptingMethodThisClassOnly, fast},
        {"Add", kScriptingMethodStaticOnly, mover},
        {"GetSpeed", kScriptingMethodStaticOnly, nullptr},
        {"Add", kScriptingMethodInstanceOnly, nullptr},
        {"GetSpeed", kScriptingMethodInstanceOnly | kScriptingMethodNoParameters, mover},
        {"Add", kScriptingMethodNoParameters, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
        EXPECT_EQ(DeclaringClass(FindScriptMethodWithFlags(fast, c.name, c.flags)), c.declaring);
    }
    EXPECT_EQ(FindScriptMethodWithFlags(nullptr, "Update", 0), nullptr);
}

TEST_F(MethodLookupTest, SearchBelowAStopClassNeverLooksAtTheStopClass)
{
    const struct
    {
        const char* name;
        ScriptingClassPtr klass;
        ScriptingClassPtr stop;
        ScriptingClassPtr declaring;
    } cases[] = {
        {"Update", fast, mover, fast},
        {"GetSpeed", fast, mover, nullptr}, // declared on the stop class itself
        {"GetSpeed", fast, behaviour, mover},
        {"GetSpeed", fast, nullptr, mover}, // no stop class: up to the end of the chain
        {"Update", behaviour, nullptr, behaviour},
        {"Update", mover, mover, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " on " + ScriptingClassGetName(c.klass));
        EXPECT_EQ(DeclaringClass(FindScriptMethodBelow(c.name, c.klass, c.stop)), c.declaring);
    }

    // No class of these is a generic definition: each stays as it is.
    EXPECT_EQ(SkipGenericClasses(fast, behaviour), fast);
    EXPECT_EQ(SkipGenericClasses(nullptr, behaviour), nullptr);
}
} // namespace ScriptingMethodLookupTests
