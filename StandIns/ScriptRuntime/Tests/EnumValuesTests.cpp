// Enum.IsDefined over the enumerations' literal fields: boxed members, boxed values of the underlying
// type, member names, enumerations narrower than 32 bits, and the refusals of bad arguments.
#include "StandIns/ScriptRuntime/EnumValues.h"
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <gtest/gtest.h>

using namespace ScriptRuntime;
using ScriptRuntimeTests::RuntimeTest;

class EnumValuesTest : public RuntimeTest
{
};

// Each value is boxed twice, once as the enumeration and once as a plain int32_t, and both must
// give the same answer, since IsDefined takes either form.
TEST_F(EnumValuesTest, MembersAreDefinedWhenBoxedAsTheEnumTheirUnderlyingTypeOrNamed)
{
    const Ref<System::Type> mover = TypeOf<Sample::MoverState>();
    // The row 1 << 24 has three zero low bytes, so a comparison of fewer than four bytes would
    // take it for the member 0 and wrongly report it as defined.
    const struct
    {
        int32_t value;
        bool defined;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}, {1 << 24, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(System::Enum::IsDefined(mover, Box(static_cast<Sample::MoverState>(c.value))), c.defined);
        EXPECT_EQ(System::Enum::IsDefined(mover, Box(c.value)), c.defined) << "the underlying type";
    }
    EXPECT_TRUE(System::Enum::IsDefined(mover, Ref<System::Object>(System::String::FromUtf8("Arrived"))));
    // Member names match by exact case, so "arrived" is no name for Arrived.
    EXPECT_FALSE(System::Enum::IsDefined(mover, Ref<System::Object>(System::String::FromUtf8("arrived"))));

    // One byte wide: only that byte is compared.
    const Ref<System::Type> kind = TypeOf<ScriptRuntimeTests::Outer::Kind>();
    EXPECT_TRUE(System::Enum::IsDefined(kind, Box(ScriptRuntimeTests::Outer::Kind::Fancy)));
    // The value 2 fits the byte but names no member, so the narrow comparison must still refuse
    // it.
    EXPECT_FALSE(System::Enum::IsDefined(kind, Box(static_cast<ScriptRuntimeTests::Outer::Kind>(2))));
}

TEST_F(EnumValuesTest, GetNameNamesAMemberOrNothing)
{
    const Ref<System::Type> mover = TypeOf<Sample::MoverState>();
    EXPECT_EQ(System::Enum::GetName(mover, Box(static_cast<Sample::MoverState>(2)))->ToUtf8(), "Arrived");
    EXPECT_EQ(System::Enum::GetName(mover, Box(2))->ToUtf8(), "Arrived") << "the underlying type";
    // An unnamed value gives a null string and no exception, so callers of GetName must test the
    // result before using it.
    EXPECT_TRUE(System::Enum::GetName(mover, Box(static_cast<Sample::MoverState>(3))).IsNull());
}

TEST_F(EnumValuesTest, BadArgumentsRaiseTheArgumentExceptions)
{
    // Runs a call and turns the exception that left it into a name, or "none" if it returned.
    // ArgumentNullException derives from ArgumentException, so it has to be tested first or the
    // null cases would come back as "ArgumentException".
    const auto raised = [](auto call) -> std::string
    {
        try
        {
            call();
        }
        catch (const ManagedException& e)
        {
            if (e.Is<System::ArgumentNullException>())
                return "ArgumentNullException";
            if (e.Is<System::ArgumentException>())
                return "ArgumentException";
            return "other";
        }
        return "none";
    };
    const Ref<System::Type> mover = TypeOf<Sample::MoverState>();
    EXPECT_EQ(raised([&] { System::Enum::IsDefined(Ref<System::Type>(), Box(1)); }), "ArgumentNullException");
    EXPECT_EQ(raised([&] { System::Enum::IsDefined(mover, Ref<System::Object>()); }), "ArgumentNullException");
    EXPECT_EQ(raised([&] { System::Enum::IsDefined(TypeOf<System::String>(), Box(1)); }), "ArgumentException")
        << "not an enumeration";
    EXPECT_EQ(raised([&] { System::Enum::IsDefined(mover, Box(1.0f)); }), "ArgumentException") << "another type";
    // The number 1 is a member's value, yet a boxed int64_t is refused: the box must hold the
    // enumeration or its exact underlying type, and nothing is converted by value.
    EXPECT_EQ(raised([&] { System::Enum::IsDefined(mover, Box(int64_t{1})); }), "ArgumentException");
}
