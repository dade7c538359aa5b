// Where an obsolete type or method says its replacement is: the one obsolete marker of the member,
// its message's target after the upgrade marker, with the member's own assembly and namespace
// standing in for those the target leaves out.
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "ScriptAPI/Core/BindingAttributes.h"

#include <gtest/gtest.h>

#include <string>

namespace MonoTests
{
using QuarnEngine::Scripting::APIUpdating::FormerLocationAttribute;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

// The answer of one look-up as plain strings, so that the tables below can be compared field by
// field.
struct UpgradeTarget
{
    bool found = false;
    std::string assembly;
    std::string nameSpace;
    std::string className;
};

// Null gets a text of its own, which keeps a missing string distinct from an empty one.
std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

UpgradeTarget TargetOf(const Ref<System::Object>& member)
{
    Ref<System::String> assembly;
    Ref<System::String> nameSpace;
    Ref<System::String> className;
    UpgradeTarget target;
    // The strings are copied whether or not a target was found, so the tests also see what a
    // failed look-up leaves in them.
    target.found = FormerLocationAttribute::TryGetUpgradeTarget(member, Out(assembly), Out(nameSpace), Out(className));
    target.assembly = TextOf(assembly);
    target.nameSpace = TextOf(nameSpace);
    target.className = TextOf(className);
    return target;
}

Ref<System::Object> MethodOfUpgradeTargets(const char* name)
{
    // The 0 asks for a method without parameters.
    ScriptingMethodPtr method = ScriptingClassGetMethodByName(UpgradeTargets::StaticClass(), name, 0);
    // EXPECT is used because an ASSERT returns without a value and so cannot stand in a function
    // that returns one.
    EXPECT_NE(method, nullptr) << name;
    return System::Reflection::MethodInfo::For(method);
}

TEST_F(MonoFixture, UpgradeTargetIsReadFromTheMembersOneObsoleteMarker)
{
    struct Case
    {
        const char* method;
        bool found;
        const char* assembly;
        const char* nameSpace;
        const char* className;
    };
    // MonoTests.dll's class UpgradeTargets, in namespace MonoTests, declares the methods.
    const Case cases[] = {
        {"Everything", true, "New.dll", "New.Space", "Target"},
        {"NoAssembly", true, "MonoTests", "Other", "Target"},
        {"ClassOnly", true, "MonoTests", "MonoTests", "Target"},
        {"NoNamespace", true, "New.dll", "MonoTests", "Target"},
        {"NoMarker", false, "<null>", "<null>", "<null>"},
        {"NoTarget", false, "<null>", "<null>", "<null>"},
        {"Unclosed", false, "<null>", "<null>", "<null>"},
        {"NoClass", false, "<null>", "<null>", "<null>"},
        {"TwoMarkers", false, "<null>", "<null>", "<null>"},
        {"NotObsolete", false, "<null>", "<null>", "<null>"},
    };
    // ClassOnly, for example, names just Target, so assembly and namespace both fall back to
    // MonoTests, while NoAssembly keeps its own namespace Other. The fallback assembly reads
    // MonoTests without an extension, whereas a named one comes back as written, New.dll. In the
    // rows that find nothing, all three strings are null, with no fallback filled in.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        const UpgradeTarget target = TargetOf(MethodOfUpgradeTargets(c.method));
        EXPECT_EQ(target.found, c.found);
        EXPECT_EQ(target.assembly, c.assembly);
        EXPECT_EQ(target.nameSpace, c.nameSpace);
        EXPECT_EQ(target.className, c.className);
    }
}

TEST_F(MonoFixture, UpgradeTargetOfATypeComesFromItsOwnMarkerAndOtherMembersHaveNone)
{
    // A type is passed through the same call as a method, and all three parts come from its
    // marker.
    const UpgradeTarget replaced = TargetOf(ScriptRuntime::TypeOf<Replaced>());
    EXPECT_TRUE(replaced.found);
    EXPECT_EQ(replaced.assembly, "New.dll");
    EXPECT_EQ(replaced.nameSpace, "New.Space");
    EXPECT_EQ(replaced.className, "Replacement");
    EXPECT_FALSE(TargetOf(ScriptRuntime::TypeOf<Probe>()).found);
    // Neither a type nor a method: nothing to read.
    EXPECT_FALSE(TargetOf(System::String::FromUtf8("Replaced")).found);
    try
    {
        // The result is dropped because the call has to throw; the failure on the next line is
        // reached only if it returns.
        TargetOf(Ref<System::Object>());
        ADD_FAILURE() << "a null member was answered";
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // A managed exception of another type is caught here as well, but fails this check.
        EXPECT_TRUE(exception.Is<System::ArgumentNullException>());
    }
}
} // namespace MonoTests
