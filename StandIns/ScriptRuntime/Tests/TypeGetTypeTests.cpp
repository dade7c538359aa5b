/*
 * Checks how System::Type::GetType turns a text name into a class, for plain, assembly-qualified
 * and nested names and for names that match nothing. A table pairs each name with a function
 * giving the expected class, and one loop runs the lookup over it. The other tests cover a null
 * name, the flag that turns a miss into an exception, and finding GetType itself through the class
 * metadata.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

using namespace ScriptRuntime;
using ScriptRuntimeTests::RuntimeTest;

class TypeGetTypeTest : public RuntimeTest
{
};

namespace
{
struct NameCase
{
    const char* name;
    // Holding a function keeps an expected miss, the null pointer, apart from the lookup of the
    // expected class, which runs only when its row is checked.
    Class* (*expected)(); // null: no class
};

Class* MoverClass()
{
    return ClassOf<Sample::Mover>();
}
Class* StringClass()
{
    return ClassOf<System::String>();
}
Class* InnerClass()
{
    return ClassOf<ScriptRuntimeTests::Outer::Inner>();
}
Class* LooseClass()
{
    return ClassOf<ScriptRuntimeTests::Loose>();
}
} // namespace

TEST_F(TypeGetTypeTest, NamesResolveToTheirClassWhenPlainOrAssemblyQualified)
{
    const NameCase cases[] = {
        {"Sample.Mover", &MoverClass},             // no assembly: every image searched
        {"System.String", &StringClass},           // the core library first
        {"Sample.Mover, Game", &MoverClass},       // assembly by name
        {"Sample.Mover, Game.dll", &MoverClass},   // by file name
        {"  Sample.Mover ,  Game  ", &MoverClass}, // spaces around the parts
        {"Sample.Mover, Game, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", &MoverClass},
        {"ScriptRuntimeTests.Outer+Inner, RuntimeTests", &InnerClass}, // nested: '+'
        {"ScriptRuntimeTests.Outer+Inner", &InnerClass},
        {"ScriptRuntimeTests.Outer+Nope", nullptr},
        {"ScriptRuntimeTests.Outer+Inner+Inner", nullptr},
        {"Loose", &LooseClass},                    // a class outside every namespace
        {"Sample.Nope", nullptr},                  // unknown class
        {"Sample.Mover, RuntimeTests", nullptr},   // a class of another image
        {"Sample.Mover, NoSuchAssembly", nullptr}, // unknown assembly
        {"Sample.Mover, ", nullptr},               // empty assembly
        {"", nullptr},
        {", Game", nullptr},
        {"sample.mover", nullptr}, // names are case-sensitive
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<System::Type> type = System::Type::GetType(System::String::FromUtf8(c.name));
        // The one-argument form reports a miss as a null reference, so the null rows must leave
        // the loop body before type is dereferenced.
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(type.IsNull());
            continue;
        }
        ASSERT_FALSE(type.IsNull());
        EXPECT_EQ(type->GetRuntimeClass(), c.expected());
        EXPECT_EQ(type.Get(), c.expected()->GetSystemType()); // the one Type object of the class
    }
}

TEST_F(TypeGetTypeTest, NullNameRaisesArgumentNullException)
{
    try
    {
        // A default Ref is a null reference. It raises even without the error flag, whereas the
        // empty text in the table above merely finds no class.
        System::Type::GetType(Ref<System::String>());
        FAIL() << "GetType(null) returned";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::ArgumentNullException>());
    }
}

TEST_F(TypeGetTypeTest, ThrowOnErrorRaisesTypeLoadExceptionOnlyForMissingNames)
{
    EXPECT_EQ(System::Type::GetType(System::String::FromUtf8("Sample.Mover, Game"), true)->GetRuntimeClass(),
              MoverClass());
    // One name for each kind of miss: unknown class, unknown assembly and empty text. Each is
    // tried with the flag off and then on.
    for (const char* missing : {"Sample.Nope", "Sample.Mover, NoSuchAssembly", ""})
    {
        SCOPED_TRACE(missing);
        EXPECT_TRUE(System::Type::GetType(System::String::FromUtf8(missing), false).IsNull());
        try
        {
            System::Type::GetType(System::String::FromUtf8(missing), true);
            // ADD_FAILURE records the failure without leaving the test, so the remaining names
            // still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::TypeLoadException>());
        }
    }
}

TEST_F(TypeGetTypeTest, ScriptCodeReachesGetTypeByName)
{
    Class* type = ClassOf<System::Type>();
    // The number picks the overload by its parameter count: 1 is the name alone, 2 the name with
    // the error flag.
    Method* byName = type->FindMethod("GetType", 1);
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->IsStatic());
    Method* withFlag = type->FindMethod("GetType", 2);
    ASSERT_NE(withFlag, nullptr);
    EXPECT_TRUE(withFlag->IsStatic());
}
