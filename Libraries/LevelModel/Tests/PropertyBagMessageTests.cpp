// The property bag's lookups and sets, with names present twice as a stored document may hold them.
#include "Libraries/LevelModel/Messages/PropertyBagMessage.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include <gtest/gtest.h>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
// A null name leaves Key null, which is a different state from an empty name; the tests for
// nameless pairs depend on it.
StringIntPair IntPair(const char* name, int32_t value)
{
    StringIntPair pair{};
    if (name != nullptr)
        pair.Key = Utf8(name);
    pair.Value = value;
    return pair;
}
} // namespace

// The list starts as n=1, m=5, n=2. Setting n to 3 removes n=1 and appends, giving m=5, n=2, n=3,
// so the lookup, which takes the first match, returns 2. For a name held once, a set replaces the
// value and moves the pair to the end.
TEST(PropertyBagMessage, SetRemovesOnlyTheFirstPairOfANameAndAppends)
{
    Ref<PropertyBagMessage> bag = ScriptRuntime::New<PropertyBagMessage>();
    bag->Ints->Add(IntPair("n", 1));
    bag->Ints->Add(IntPair("m", 5));
    bag->Ints->Add(IntPair("n", 2));
    EXPECT_EQ(bag->GetInt(Utf8("n")), 1) << "the first occurrence";
    bag->SetInt(Utf8("n"), 3);
    ASSERT_EQ(bag->Ints->Count(), 3);
    EXPECT_EQ((*bag->Ints)[0].Value, 5);
    EXPECT_EQ((*bag->Ints)[2].Value, 3) << "appended";
    EXPECT_EQ(bag->GetInt(Utf8("n")), 2) << "the older second pair is found first";
    // Round trip keeps every pair, in order.
    Ref<PropertyBagMessage> read = Read<PropertyBagMessage>(Write(bag));
    ASSERT_EQ(read->Ints->Count(), 3);
    EXPECT_EQ(read->GetInt(Utf8("n")), 2);
}

// GetInt and GetFloat answer -1 for a missing name, which a stored -1 would also give. The Has
// methods are the way to tell the two apart.
TEST(PropertyBagMessage, MissingNamesGiveTheNeutralValuesAndNamelessPairsNeverMatch)
{
    Ref<PropertyBagMessage> bag = ScriptRuntime::New<PropertyBagMessage>();
    // The pair has no key, so neither HasInt nor GetInt may match it with the empty name.
    bag->Ints->Add(IntPair(nullptr, 9));
    EXPECT_FALSE(bag->HasInt(Utf8("")));
    EXPECT_EQ(bag->GetInt(Utf8("")), -1);
    EXPECT_EQ(bag->GetFloat(Utf8("x")), -1.0f);
    EXPECT_FALSE(bag->GetBool(Utf8("x")));
    Ref<System::String> text = bag->GetString(Utf8("x"));
    ASSERT_FALSE(text.IsNull()) << "the empty text, not an absent one";
    EXPECT_EQ(text->ToUtf8(), "");
}

TEST(PropertyBagMessage, EachKindKeepsItsOwnList)
{
    Ref<PropertyBagMessage> bag = ScriptRuntime::New<PropertyBagMessage>();
    bag->SetBool(Utf8("a"), true);
    bag->SetString(Utf8("a"), Utf8("text"));
    bag->SetFloat(Utf8("a"), 0.5f);
    // The second set replaces the first pair, so the count stays 1. The value false is still a
    // stored entry, which is why HasBool must be true while GetBool returns false.
    bag->SetBool(Utf8("a"), false);
    EXPECT_EQ(bag->Bools->Count(), 1);
    EXPECT_FALSE(bag->GetBool(Utf8("a")));
    EXPECT_TRUE(bag->HasBool(Utf8("a")));
    EXPECT_EQ(bag->GetString(Utf8("a"))->ToUtf8(), "text");
    EXPECT_EQ(bag->GetFloat(Utf8("a")), 0.5f);
    EXPECT_FALSE(bag->HasInt(Utf8("a")));
    Ref<PropertyBagMessage> read = Read<PropertyBagMessage>(Write(bag));
    EXPECT_EQ(read->GetString(Utf8("a"))->ToUtf8(), "text");
    EXPECT_EQ(read->GetFloat(Utf8("a")), 0.5f);
    EXPECT_TRUE(read->HasBool(Utf8("a")));
}
} // namespace LevelModelTests
