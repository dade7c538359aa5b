// Generic value equality: every primitive and nullable comparison, references by identity then Equals,
// enumerations by hash (and Equals when wider than four bytes), registered static comparisons, and the
// per-type cache that makes the choice once.
#include "Libraries/StandardScripts/Collections/ReadOnlyCollections.h"
#include "Libraries/StandardScripts/Tests/EqualityTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/ValueEquality.h"

#include <cmath>
#include <limits>
#include <string>

namespace StandardScriptsTests
{
using Ostrevan::ValueEquality;
template <class T> using Nullable = System::Nullable<T>;

using ValueEqualityTest = StandardScriptsFixture;

namespace
{
// A nullable that holds the value, even when it is 0 or false. A missing one is written
// Nullable<T>{} in the tables below.
template <class T> Nullable<T> Some(T value)
{
    return Nullable<T>::Of(value);
}

// The value is low divided by ten to the power of scale: MakeDecimal(10, 1) is 1.0 and
// MakeDecimal(100, 2) is 1.00, one number in two representations. The middle and high words are
// zero and the sign is positive.
System::Decimal MakeDecimal(int32_t low, uint8_t scale)
{
    System::Decimal value{};
    value.Ctor(low, 0, 0, false, scale);
    return value;
}

} // namespace

TEST_F(ValueEqualityTest, PrimitivesCompareByValueWithTheLanguagesRules)
{
    // NaN is unequal to itself under the floating-point rules, so a comparison by bits, or one
    // that took a shortcut for identical values, would give the wrong answer here.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool equal;
        bool expected;
    };
    // The comparisons run while the table is built; the loop below checks the stored results and
    // adds the trace. The narrow types are named as template arguments because the bare literals
    // are ints: AreEqual(200, 200) would test the int comparison instead of the byte one. The
    // ulong pair differs in its last bit, which a detour through double would lose, since both
    // round to 2^64.
    const Case cases[] = {
        {"bool true true", ValueEquality::AreEqual(true, true), true},
        {"bool true false", ValueEquality::AreEqual(true, false), false},
        {"byte 200 200", ValueEquality::AreEqual<uint8_t>(200, 200), true},
        {"sbyte -1 -1", ValueEquality::AreEqual<int8_t>(-1, -1), true},
        {"sbyte -1 1", ValueEquality::AreEqual<int8_t>(-1, 1), false},
        {"char a a", ValueEquality::AreEqual<char16_t>(u'a', u'a'), true},
        {"short -2 -2", ValueEquality::AreEqual<int16_t>(-2, -2), true},
        {"ushort 65535 0", ValueEquality::AreEqual<uint16_t>(65535, 0), false},
        {"int 5 5", ValueEquality::AreEqual<int32_t>(5, 5), true},
        {"uint 1 2", ValueEquality::AreEqual<uint32_t>(1, 2), false},
        {"long 2^40 2^40", ValueEquality::AreEqual<int64_t>(int64_t{1} << 40, int64_t{1} << 40), true},
        {"ulong max max-1", ValueEquality::AreEqual<uint64_t>(~uint64_t{0}, ~uint64_t{0} - 1), false},
        {"float NaN NaN", ValueEquality::AreEqual(nan, nan), false},
        {"float 0 -0", ValueEquality::AreEqual(0.0f, -0.0f), true},
        {"double NaN NaN", ValueEquality::AreEqual(nanD, nanD), false},
        {"double 0.5 0.5", ValueEquality::AreEqual(0.5, 0.5), true},
        {"decimal 1.0 1.00", ValueEquality::AreEqual(MakeDecimal(10, 1), MakeDecimal(100, 2)), true},
        {"decimal 1.0 1.01", ValueEquality::AreEqual(MakeDecimal(10, 1), MakeDecimal(101, 2)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equal, c.expected);
    }
}

TEST_F(ValueEqualityTest, NullablesAreEqualWhenBothAreMissingOrBothHoldEqualValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool equal;
        bool expected;
    };
    // A missing value must differ from a present 0 or false, in both orders, so comparing the
    // stored payloads alone is not enough. When both are present the underlying rule decides: two
    // NaNs stay unequal, 0 equals -0, and 1.0 equals 1.00.
    const Case cases[] = {
        {"int none none", ValueEquality::AreEqual(Nullable<int32_t>{}, Nullable<int32_t>{}), true},
        {"int none 0", ValueEquality::AreEqual(Nullable<int32_t>{}, Some<int32_t>(0)), false},
        {"int 0 none", ValueEquality::AreEqual(Some<int32_t>(0), Nullable<int32_t>{}), false},
        {"int 5 5", ValueEquality::AreEqual(Some<int32_t>(5), Some<int32_t>(5)), true},
        {"sbyte -1 -1", ValueEquality::AreEqual(Some<int8_t>(-1), Some<int8_t>(-1)), true},
        {"sbyte -1 255 as byte", ValueEquality::AreEqual(Some<int8_t>(-1), Some<int8_t>(127)), false},
        {"byte 255 255", ValueEquality::AreEqual(Some<uint8_t>(255), Some<uint8_t>(255)), true},
        {"bool none false", ValueEquality::AreEqual(Nullable<bool>{}, Some(false)), false},
        {"char none none", ValueEquality::AreEqual(Nullable<char16_t>{}, Nullable<char16_t>{}), true},
        {"ushort 1 1", ValueEquality::AreEqual(Some<uint16_t>(1), Some<uint16_t>(1)), true},
        {"short -3 3", ValueEquality::AreEqual(Some<int16_t>(-3), Some<int16_t>(3)), false},
        {"uint 7 7", ValueEquality::AreEqual(Some<uint32_t>(7), Some<uint32_t>(7)), true},
        {"long 1 2", ValueEquality::AreEqual(Some<int64_t>(1), Some<int64_t>(2)), false},
        {"ulong 9 9", ValueEquality::AreEqual(Some<uint64_t>(9), Some<uint64_t>(9)), true},
        {"float none none", ValueEquality::AreEqual(Nullable<float>{}, Nullable<float>{}), true},
        {"float NaN NaN", ValueEquality::AreEqual(Some(nan), Some(nan)), false},
        {"double 0 -0", ValueEquality::AreEqual(Some(0.0), Some(-0.0)), true},
        {"decimal 1.0 1.00", ValueEquality::AreEqual(Some(MakeDecimal(10, 1)), Some(MakeDecimal(100, 2))), true},
        {"decimal none 0", ValueEquality::AreEqual(Nullable<System::Decimal>{}, Some(MakeDecimal(0, 0))), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equal, c.expected);
    }
}

TEST_F(ValueEqualityTest, ReferencesCompareByIdentityThenByTheFirstOnesEquals)
{
    // "same" is another reference to one object and takes the identity path; "equalText" comes
    // from a separate call and is equal by its characters.
    Ref<System::String> a = System::String::FromUtf8("bridge");
    Ref<System::String> same = a;
    Ref<System::String> equalText = System::String::FromUtf8("bridge");
    Ref<System::String> other = System::String::FromUtf8("truss");
    // Held as a plain Object reference, to compare two instances whose type brings no text
    // comparison with it.
    Ref<System::Object> plain = ScriptRuntime::New<Ostrevan::LockObject>();
    EXPECT_TRUE(ValueEquality::AreEqual(a, same));
    EXPECT_TRUE(ValueEquality::AreEqual(a, equalText)); // the text's Equals
    EXPECT_FALSE(ValueEquality::AreEqual(a, other));
    // A null first operand has no Equals to call, so it has to be answered before that step. Null
    // against an object is unequal from either side, and two nulls are equal by identity.
    EXPECT_FALSE(ValueEquality::AreEqual(Ref<System::String>(), a));
    EXPECT_FALSE(ValueEquality::AreEqual(a, Ref<System::String>()));
    EXPECT_TRUE(ValueEquality::AreEqual(Ref<System::String>(), Ref<System::String>()));
    EXPECT_FALSE(ValueEquality::AreEqual(plain, Ref<System::Object>(ScriptRuntime::New<Ostrevan::LockObject>()))); // Object's Equals: identity
    // Nothing is cached for references: they never reach the comparer choice.
    EXPECT_TRUE(ValueEquality::CachedComparer(ScriptRuntime::TypeOf<System::String>()).IsNull());
}

TEST_F(ValueEqualityTest, EnumerationsCompareByHashAndWideOnesAlsoByEquals)
{
    EXPECT_TRUE(ValueEquality::AreEqual(SmallKind::Three, SmallKind::Three));
    EXPECT_FALSE(ValueEquality::AreEqual(SmallKind::Three, SmallKind::Four));
    EXPECT_TRUE(ValueEquality::AreEqual(WideKind::Low, WideKind::Low));
    // One 32-bit hash, two values: the hash alone would call them equal.
    ASSERT_EQ(ScriptRuntime::Detail::DefaultHash(WideKind::Low), ScriptRuntime::Detail::DefaultHash(WideKind::Twin));
    // The hashes were just shown to be the same, so this result can come only from the Equals step
    // that follows for wide enumerations.
    EXPECT_FALSE(ValueEquality::AreEqual(WideKind::Low, WideKind::Twin));

    EXPECT_TRUE(ValueEquality::AreEqual(Nullable<SmallKind>{}, Nullable<SmallKind>{}));
    // A missing value differs from any enumerator that is present, SmallKind::None included.
    EXPECT_FALSE(ValueEquality::AreEqual(Nullable<SmallKind>{}, Some(SmallKind::None)));
    EXPECT_TRUE(ValueEquality::AreEqual(Some(SmallKind::Four), Some(SmallKind::Four)));
    EXPECT_TRUE(ValueEquality::AreEqual(Nullable<WideKind>{}, Nullable<WideKind>{}));
    // The pair with the shared hash once more, now inside nullables: the wide rule has to hold for
    // the wrapped values too.
    EXPECT_FALSE(ValueEquality::AreEqual(Some(WideKind::Low), Some(WideKind::Twin)));
    EXPECT_FALSE(ValueEquality::AreEqual(Some(WideKind::Low), Nullable<WideKind>{}));
}

TEST_F(ValueEqualityTest, AStructsRegisteredComparisonIsChosenOnceAndCalledForEveryComparison)
{
    Ref<System::Type> type = ScriptRuntime::TypeOf<CountedPoint>();
    // The counter is static and outlives a single test, so it is set back before the calls that
    // are counted.
    CountedPoint::s_Calls = 0;
    EXPECT_TRUE(ValueEquality::AreEqual(CountedPoint{1, 2}, CountedPoint{1, 9})); // y ignored: its own rule
    // Read after a first comparison, because that comparison is what makes the choice and fills
    // the cache.
    Ref<System::Delegate> chosen = ValueEquality::CachedComparer(type);
    ASSERT_FALSE(chosen.IsNull());
    EXPECT_FALSE(ValueEquality::AreEqual(CountedPoint{1, 2}, CountedPoint{3, 2}));
    // One call for each of the two comparisons: choosing the comparer does not call it.
    EXPECT_EQ(CountedPoint::s_Calls, 2);
    // The second comparison took the cached comparer: the same delegate, made from the method record.
    EXPECT_EQ(ValueEquality::CachedComparer(type).Get(), chosen.Get());
    ASSERT_FALSE(chosen->GetMethodInfo().IsNull());
    // The name shows which of the possible methods was chosen, which the results alone would not
    // prove.
    EXPECT_EQ(chosen->GetMethodInfo()->get_Name()->ToUtf8(), "ValuesEqual");

    // Without a ValuesEqual, the type's equality operator; without either, hash and Equals.
    EXPECT_TRUE(ValueEquality::AreEqual(RoundedValue{1.0f}, RoundedValue{1.05f}));
    // The operator has its own rule: 1.0 and 1.05 count as equal although the floats differ, while
    // 1.0 and 1.2 do not.
    EXPECT_FALSE(ValueEquality::AreEqual(RoundedValue{1.0f}, RoundedValue{1.2f}));
    // The cached delegate carries the operator's method name, so the equal result above came from
    // it and not from hash and Equals.
    EXPECT_EQ(ValueEquality::CachedComparer(ScriptRuntime::TypeOf<RoundedValue>())->GetMethodInfo()->get_Name()->ToUtf8(),
              "op_Equality");
    EXPECT_TRUE(ValueEquality::AreEqual(QuarnEngine::Vector2Int{1, 2}, QuarnEngine::Vector2Int{1, 2}));
    // The same two numbers in swapped places, so a comparison that ignored their order would fail
    // here.
    EXPECT_FALSE(ValueEquality::AreEqual(QuarnEngine::Vector2Int{1, 2}, QuarnEngine::Vector2Int{2, 1}));

    // A nullable struct: the underlying type's ValuesEqual taking the nullables, which CountedPoint lacks.
    CountedPoint::s_Calls = 0;
    EXPECT_TRUE(ValueEquality::AreEqual(Nullable<CountedPoint>{}, Nullable<CountedPoint>{}));
    // As plain structs these two are equal, because ValuesEqual ignores y. As nullables they
    // differ, since 2 and 9 are now compared as well. The counter staying at 0 confirms that
    // ValuesEqual was not used.
    EXPECT_FALSE(ValueEquality::AreEqual(Some(CountedPoint{1, 2}), Some(CountedPoint{1, 9}))); // hash and Equals
    EXPECT_EQ(CountedPoint::s_Calls, 0);
}

TEST_F(ValueEqualityTest, PrimitiveComparisonsAreDelegatesOfTheRegisteredFunctions)
{
    // Makes sure the int comparer is chosen before the cache is read and before the allocations
    // are counted.
    EXPECT_TRUE(ValueEquality::AreEqual<int32_t>(4, 4));
    Ref<System::Delegate> chosen = ValueEquality::CachedComparer(ScriptRuntime::TypeOf<int32_t>());
    ASSERT_FALSE(chosen.IsNull());
    ASSERT_FALSE(chosen->GetMethodInfo().IsNull());
    // The delegate's method belongs to ValueEquality itself, so the comparison is one of its own
    // registered functions and not a method of the int type.
    EXPECT_EQ(chosen->GetMethodInfo()->get_DeclaringType().Get(), ScriptRuntime::TypeOf<ValueEquality>().Get());
    // Taken after the first comparison, so the cost of making the delegate is left out and any
    // growth comes from the hundred calls below. Boxing both operands would add two objects a
    // call, 200 in all.
    const int64_t made = ScriptRuntime::GetHeapStatistics().allocatedObjects;
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(ValueEquality::AreEqual<int32_t>(i, i));
    EXPECT_EQ(ScriptRuntime::GetHeapStatistics().allocatedObjects, made); // the typed entry: nothing boxed
}

TEST_F(ValueEqualityTest, APrimitiveWithoutAComparisonRaisesEveryTimeAndCachesNothing)
{
    // A pointer counts as a primitive type here but has no registered comparison. Its value does
    // not matter: the same null is passed twice and still raises.
    void* p = nullptr;
    // The second attempt shows that the first failure left nothing behind. A cached empty choice
    // could make it behave differently.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        try
        {
            ValueEquality::AreEqual(p, p);
            // Reached only when AreEqual returns. ADD_FAILURE does not throw, so the test goes on
            // to the cache check.
            ADD_FAILURE() << "no exception";
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::Exception>());
            const std::string message = e.Get()->GetMessage()->ToUtf8();
            // Only a fragment of the message is required, and the whole text is printed when it is
            // not found.
            EXPECT_NE(message.find("primitive type"), std::string::npos) << message;
        }
        EXPECT_TRUE(ValueEquality::CachedComparer(ScriptRuntime::TypeOf<void*>()).IsNull());
    }
}

TEST_F(ValueEqualityTest, TheHashFormsTellMissingValuesApart)
{
    // The "OrBothNull" forms accept missing references: two nulls are equal, and null against a
    // text is unequal without raising.
    EXPECT_TRUE(ValueEquality::HashEqualsOrBothNull(Ref<System::String>(), Ref<System::String>()));
    EXPECT_FALSE(ValueEquality::HashEqualsOrBothNull(Ref<System::String>(), System::String::FromUtf8("a")));
    EXPECT_TRUE(ValueEquality::HashAndEqualsOrBothNull(System::String::FromUtf8("a"), System::String::FromUtf8("a")));
    EXPECT_TRUE(ValueEquality::HashEquals(true, true));
    EXPECT_FALSE(ValueEquality::HashAndEquals(true, false));
    // The plain forms expect a value to hash, so a null first operand raises instead of giving
    // false.
    EXPECT_THROW(ValueEquality::HashEquals(Ref<System::String>(), System::String::FromUtf8("a")),
                 ScriptRuntime::ManagedException);
    // Even two nulls raise here, where the "OrBothNull" form gives true. A caller that may hold
    // nulls has to choose between the forms.
    EXPECT_THROW(ValueEquality::HashAndEquals(Ref<System::String>(), Ref<System::String>()),
                 ScriptRuntime::ManagedException);
}
} // namespace StandardScriptsTests
