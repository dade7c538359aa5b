// The small static helpers: the child search order, normals under a non-uniform scale, re-parenting that
// keeps the local scale, text comparison and formatting, the text stream, and the reflection bridge's
// member listing and delegates.
#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "Libraries/StandardScripts/Tests/LookupTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/SystemExtensions.h"
#include "Libraries/StandardScripts/Utilities/TextFormat.h"
#include "Libraries/StandardScripts/Utilities/TransformSearch.h"

#include <algorithm>

namespace StandardScriptsTests
{
using Ostrevan::ReflectionBridge;
using Ostrevan::TransformSearch;
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using Strings = std::vector<std::string>;

namespace
{
// Reads the bytes as UTF-8, so a literal can spell a character as escapes, as the stream test does
// with \xC3\xA9.
Ref<System::String> HelperText(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace

class StaticHelperTest : public StandardScriptsFixture
{
};

// The tree is A with the children B and C, in that order, and D below B. A recursive search
// therefore meets B, D, C and a plain one B, C, which is what the two answers of the first
// predicate rest on.
TEST_F(StaticHelperTest, ChildSearchVisitsASubtreeBeforeTheNextSiblingOnlyWhenRecursive)
{
    Ref<GameObject> a = Make("A");
    Ref<GameObject> b = Make("B", a);
    Make("D", b);
    Make("C", a);
    // Accepts two names on purpose: whichever of D and C comes back shows the order of the visit,
    // which a predicate with one match could not.
    Ref<Ostrevan::TransformMatch> dOrC = Ostrevan::TransformMatch::FromLambda([](Transform* child) {
        std::string name = child->get_name()->ToUtf8();
        return name == "D" || name == "C";
    });
    EXPECT_EQ(TransformSearch::FindChild(a->get_transform(), dOrC, true)->get_name()->ToUtf8(), "D");
    EXPECT_EQ(TransformSearch::FindChild(a->get_transform(), dOrC, false)->get_name()->ToUtf8(), "C");
    // D is a grandchild of A, so the search by name that stays with direct children ends with a
    // null reference.
    EXPECT_EQ(TransformSearch::FindChild(a->get_transform(), HelperText("D"), false).GetObject(), nullptr);
    EXPECT_EQ(TransformSearch::FindChild(a->get_transform(), HelperText("D"), true)->get_name()->ToUtf8(), "D");
    EXPECT_EQ(TransformSearch::FindChild(a->get_transform(), HelperText("A"), true).GetObject(), nullptr); // never itself
    EXPECT_EQ(TransformSearch::GetPath(TransformSearch::FindChild(a->get_transform(), HelperText("D"), true))->ToUtf8(), "A/B/D");
}

TEST_F(StaticHelperTest, NormalsFollowTheInverseTransposeAndEveryCallWarns)
{
    Ref<Transform> scaled = Make("Scaled")->get_transform();
    // The scale has to differ between the axes. The inverse transpose divides x by 2, so (1, 0, 0)
    // becomes 0.5, while transforming it as a plain direction would give 2. The result is not
    // brought back to unit length.
    scaled->set_localScale(Vector3{2.0f, 1.0f, 1.0f});
    // Empties the log so that the entry count below covers the two normal calls alone.
    m_Log.Clear();
    Vector3 world = TransformSearch::TransformNormal(scaled, Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(world.x, 0.5f);
    EXPECT_FLOAT_EQ(world.y, 0.0f);
    EXPECT_FLOAT_EQ(world.z, 0.0f);
    // The way back multiplies by the scale instead: 1 * 2 = 2, again without normalizing.
    Vector3 local = TransformSearch::InverseTransformNormal(scaled, Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(local.x, 2.0f);
    ASSERT_EQ(m_Log.GetEntries().size(), 2u);
    EXPECT_EQ(m_Log.GetEntries()[0].type, LogType::Warning);
}

TEST_F(StaticHelperTest, ReparentingKeepsTheLocalScaleNotTheWorldScale)
{
    Ref<Transform> parent = Make("Parent")->get_transform();
    parent->set_localScale(Vector3{2.0f, 2.0f, 2.0f});
    Ref<Transform> child = Make("Child")->get_transform();
    child->set_localScale(Vector3{1.5f, 1.0f, 1.0f});
    // The child keeps its local 1.5 and so grows in the world to 2 * 1.5 = 3. A re-parenting that
    // kept the world scale would leave 1.5 there and turn the local x into 0.75.
    TransformSearch::SetParentKeepLocalScale(child, parent);
    EXPECT_EQ(child->get_parent().GetObject(), parent.GetObject());
    EXPECT_FLOAT_EQ(child->get_localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(child->get_lossyScale().x, 3.0f);
}

TEST_F(StaticHelperTest, TextsCompareOrdinallyOrIgnoringCase)
{
    // A null pointer in a or b stands for a null string reference, not for an empty text.
    struct Case
    {
        const char* a;
        const char* b;
        bool ignoreCase;
        bool equal;
    };
    // The rows with a null text all compare ordinally, where null equals null and differs from a
    // text. Ignoring case, a null first text raises, so that case is checked apart, after the
    // loop.
    const Case cases[] = {{"ABC", "abc", false, false}, {"ABC", "abc", true, true}, {"ABC", "ABD", true, false},
                          {nullptr, nullptr, false, true}, {"ABC", nullptr, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null") << " " << c.ignoreCase);
        EXPECT_EQ(Ostrevan::TextFormat::EqualsText(c.a ? HelperText(c.a) : Ref<System::String>(),
                                                   c.b ? HelperText(c.b) : Ref<System::String>(), c.ignoreCase),
                  c.equal);
    }
    EXPECT_THROW(Ostrevan::TextFormat::EqualsText(Ref<System::String>(), HelperText("x"), true), ScriptRuntime::ManagedException);
    // 2.25 is exact in binary, so one decimal is a true tie: it has to round away from zero to
    // 2.3, where rounding half to even would give 2.2.
    EXPECT_EQ(Ostrevan::TextFormat::Format(HelperText("{0}-{1:F1}"), ScriptRuntime::Box(3), ScriptRuntime::Box(2.25))->ToUtf8(),
              "3-2.3");
}

TEST_F(StaticHelperTest, TextStreamHoldsTheUtf8BytesFromTheStart)
{
    // Two characters but three bytes, since the second one takes two in UTF-8. The length of 3
    // also shows that no byte order mark is written in front.
    Ref<System::IO::MemoryStream> stream = Ostrevan::SystemExtensions::ToStream(HelperText("h\xC3\xA9"));
    EXPECT_EQ(stream->get_Position(), 0);
    EXPECT_EQ(stream->get_Length(), 3);
    EXPECT_TRUE(stream->get_CanWrite());
    // Each read moves the position on by one, so the order of these two reads matters.
    EXPECT_EQ(stream->ReadByte(), 'h');
    EXPECT_EQ(stream->ReadByte(), 0xC3);
    // Mark has to come before SecondsSinceMark, which measures from it. The elapsed time may be
    // too short for the clock to show, hence the bound that allows zero.
    double before = Ostrevan::SystemExtensions::Mark();
    EXPECT_GT(before, 6.0e10); // seconds since year 1: past year 1900
    EXPECT_GE(Ostrevan::SystemExtensions::SecondsSinceMark(), 0.0);
}

TEST_F(StaticHelperTest, MembersAreListedDerivedFirstAndHiddenOnesNotAtAll)
{
    // Generic because the lists differ in element type. It keeps the order of the listing, which
    // the checks below compare.
    auto names = [](auto members) {
        Strings result;
        for (int32_t i = 0; i < members->Count(); ++i)
            result.push_back((*members)[i]->get_Name()->ToUtf8());
        return result;
    };
    Ref<System::Type> derived = ScriptRuntime::TypeOf<ReflectedDerived>();
    Strings all = names(ReflectionBridge::GetMembersRecursive<System::Reflection::MemberInfo>(derived, true));
    // Gives the position of a name, or the size of the list when the name is absent. A position
    // below the size thus means listed, and a smaller position means listed earlier.
    auto at = [&all](const char* name) { return std::find(all.begin(), all.end(), name) - all.begin(); };
    for (const char* name : {"m_Size", "s_Count", "get_Size", "Twice", "Inner", "m_BaseField", "BaseMethod"})
        EXPECT_LT(at(name), static_cast<long>(all.size())) << name;
    EXPECT_LT(at("Inner"), at("m_BaseField")); // derived first
    EXPECT_LT(at("Twice"), at("BaseMethod"));
    EXPECT_EQ(at("Convert"), static_cast<long>(all.size())); // a member template is not registered
    // With false the base class is left out, so m_BaseField is missing, and FieldInfo as the
    // member kind drops the methods and nested types.
    EXPECT_EQ(names(ReflectionBridge::GetMembersRecursive<System::Reflection::FieldInfo>(derived, false)),
              (Strings{"m_Size", "s_Count"}));
    EXPECT_EQ(ReflectionBridge::GetMembersRecursive<System::Type>(derived, false)->Count(), 1);
    // A null type gives an empty list rather than a null one or an exception.
    EXPECT_EQ(ReflectionBridge::GetMembersRecursive<System::Reflection::MemberInfo>(Ref<System::Type>(), true)->Count(), 0);
}

TEST_F(StaticHelperTest, DelegatesFromOneMethodRecordAreEqualAndNameIt)
{
    Ref<System::Type> derived = ScriptRuntime::TypeOf<ReflectedDerived>();
    Ref<System::Reflection::MethodInfo> twice = ReflectionBridge::GetMethod(derived, HelperText("Twice"));
    ASSERT_FALSE(twice.IsNull());
    Ref<System::Type> callbackType = ScriptRuntime::TypeOf<System::Func<int32_t(int32_t)>>();
    // No target object is passed: the method has to fit the delegate type's int32_t(int32_t) by
    // itself, which the call with 4 giving 8 confirms below.
    Ref<System::Delegate> first = ReflectionBridge::CreateDelegate(callbackType, twice);
    Ref<System::Delegate> second = ReflectionBridge::CreateDelegate(callbackType, twice);
    // Equality goes by what the delegates call, so code that removes a handler can build a second
    // delegate from the same record.
    EXPECT_TRUE(first->Equals(second.Get()));
    EXPECT_EQ(System::Reflection::MethodInfo::For(first->GetMethod())->get_Name()->ToUtf8(), "Twice");
    EXPECT_EQ(ScriptRuntime::Cast<System::Func<int32_t(int32_t)>>(first)->Invoke(4), 8);
    EXPECT_TRUE(ReflectionBridge::IsClass(derived));
    EXPECT_FALSE(ReflectionBridge::IsValueType(derived));
    EXPECT_TRUE(ReflectionBridge::IsAssignableFrom(ScriptRuntime::TypeOf<ReflectedBase>(), derived));
    // Looking up a name that is not registered gives a null record, not an exception, so callers
    // have to test the result before they use it.
    EXPECT_TRUE(ReflectionBridge::GetMethod(derived, HelperText("Convert")).IsNull());
}
} // namespace StandardScriptsTests
