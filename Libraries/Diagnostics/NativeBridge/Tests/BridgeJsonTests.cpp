// The bridge's JSON codec in its three forms: reading as a table of texts to values (where EventHubJson
// reads otherwise, its own column), the one failure, nesting bounds, writing each kind of value, numbers
// whatever the process's number locale, and round trips of random trees.
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeJsonTestSupport.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Tests/DeepJsonTexts.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <locale>
#include <random>
#include <string>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::BridgeJson;
using OstrevanDiagnostics::CallbackJson;
using OstrevanDiagnostics::EventHubJson;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Box;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;
using ValueList = System::Collections::Generic::List<System::Object>;

namespace
{
template <class Codec> std::string ReadAs(const std::string& text)
{
    return DescribeJsonValue(Codec::Read(TextOf(text)).Get());
}

template <class Codec> std::string WriteAs(const Ref<System::Object>& value)
{
    return Codec::Write(value)->ToUtf8();
}

Ref<ValueList> ListOf(std::initializer_list<Ref<System::Object>> elements)
{
    Ref<ValueList> list = New<ValueList>();
    for (const Ref<System::Object>& element : elements)
        list->Add(element);
    return list;
}

bool IsAscii(const Ref<System::String>& text)
{
    for (const char16_t c : text->View())
        if (c > 127)
            return false;
    return true;
}

// A decimal-comma number form for the C++ locale of the process, as a device set to such a region has.
struct DecimalComma : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

class BridgeJsonTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(BridgeJsonTest, ReadsTextsAsValuesWhereTheFormsAgreeAndWhereEventHubDiffers)
{
    struct Case
    {
        const char* text;
        const char* value;         // BridgeJson and CallbackJson
        const char* eventHubValue; // null: as value
    };
    const Case cases[] = {
        {R"({"a":1})", "{a:i1}", nullptr},
        {R"({"a":1,"a":2})", "{a:i2}", nullptr},
        {"[1,,2]", "[i1,i2]", nullptr},
        {"[1,2,]", "[i1,i2]", nullptr},
        {"[1 2]", "[i1,i2]", nullptr},
        {"7", "i7", nullptr},
        {"-7", "i-7", nullptr},
        {"1.5", "d1.5", nullptr},
        {"-0.25", "d-0.25", nullptr},
        {"99999999999999999999", "i0", nullptr},
        {"-9223372036854775808", "i-9223372036854775808", nullptr},
        {"12abc", "i0", nullptr},
        {"1.2.3", "d0", nullptr},
        {"1e5", "d1e+05", nullptr},
        {"1.5E-3", "d0.0015", nullptr},
        {"True", "null", nullptr},
        {"NULL", "null", nullptr},
        {"[true,false,null]", "[true,false,null]", nullptr},
        {R"({"a":1} trailing text [)", "{a:i1}", nullptr},
        {R"("\u0041\/\q")", "s'A/'", nullptr},
        {R"("\"\\\b\f\n\r\t")", "s'\"\\\b\f\n\r\t'", nullptr},
        {R"("\ud83d\ude00")", "s'\xF0\x9F\x98\x80'", nullptr},
        {R"("ab\)", "s'ab'", nullptr},
        {R"("ab\u00)", "s'ab'", nullptr},
        {R"("unterminated)", "s'unterminated'", nullptr},
        {R"({"a":1)", "null", nullptr},
        {R"({"a" 1})", "null", nullptr},
        {R"({"a":[1,2)", "null", nullptr},
        {R"({"a":nope,"b":2})", "{a:null,b:i2}", nullptr},
        {"[1,nope]", "null", nullptr},
        {"[1:2]", "null", nullptr},
        {R"([[1,2],{"x":[]}])", "[[i1,i2],{x:[]}]", nullptr},
        {"", "null", nullptr},
        {" \t\r\n ", "null", nullptr},
        {" \t\r\n 5", "i5", nullptr},
        {"\u00A01", "i1", "null"},
        {"\u2028[1]", "[i1]", "null"},
        {"[1\u00A0]", "[i1]", "[i0]"},
        {"[true\u00A0]", "[true]", "null"},
        // Where JSON is strict and the header says the reader is not:
        {"[0.1.2]", "[d0]", nullptr},           // a number it cannot read is 0
        {"[0x1]", "[i0]", nullptr},
        {"[-]", "[i0]", nullptr},
        {"[1 true]", "[i1,true]", nullptr},     // commas are neither needed nor counted
        {"[1,,]", "[i1]", nullptr},
        {"\"", "s''", nullptr},                 // a lone quotation mark: the empty string
        {"[\"a\x01\tb\"]", "[s'a\x01\tb']", nullptr}, // control characters are kept
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadAs<BridgeJson>(c.text), c.value);
        EXPECT_EQ(ReadAs<CallbackJson>(c.text), c.value);
        EXPECT_EQ(ReadAs<EventHubJson>(c.text), c.eventHubValue != nullptr ? c.eventHubValue : c.value);
    }
    EXPECT_TRUE(BridgeJson::Read(nullptr).IsNull());
    EXPECT_TRUE(EventHubJson::Read(nullptr).IsNull());
}

TEST_F(BridgeJsonTest, ReadsIntegersAsInt64AndFractionsAsDoubles)
{
    const Ref<System::Object> integer = BridgeJson::Read(TextOf("1"));
    const Ref<System::Object> fraction = BridgeJson::Read(TextOf("1.0"));
    EXPECT_EQ(integer->GetClass(), ScriptRuntime::ClassOf<int64_t>());
    EXPECT_EQ(fraction->GetClass(), ScriptRuntime::ClassOf<double>());
    EXPECT_EQ(BridgeJson::Read(TextOf("{}"))->GetClass(), ScriptRuntime::ClassOf<ValueMap>());
    EXPECT_EQ(BridgeJson::Read(TextOf("[]"))->GetClass(), ScriptRuntime::ClassOf<ValueList>());
}

TEST_F(BridgeJsonTest, AnEscapeWithoutFourHexadecimalDigitsFailsWithTheFormatErrorOnly)
{
    for (const char* text : {R"("\u00G1")", R"(["ok","\u-123"])", R"({"k\uZZZZ":1})"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(RaisedBy([&] { BridgeJson::Read(TextOf(text)); }).className, "FormatException");
        EXPECT_EQ(RaisedBy([&] { CallbackJson::Read(TextOf(text)); }).className, "FormatException");
        EXPECT_EQ(RaisedBy([&] { EventHubJson::Read(TextOf(text)); }).className, "FormatException");
    }
}

TEST_F(BridgeJsonTest, NestingBeyondTheBoundReadsAndWritesNullWithOneErrorPerCall)
{
    constexpr int kLevels = 600;
    const std::string deep = std::string(kLevels, '[') + "1" + std::string(kLevels, ']') + "[[[";
    const Ref<System::Object> read = BridgeJson::Read(TextOf(deep));
    int levels = 0;
    Ref<System::Object> at = read;
    while (!at.IsNull())
    {
        ++levels;
        const Ref<ValueList> list = ScriptRuntime::Cast<ValueList>(at);
        ASSERT_EQ(list->Count(), 1);
        at = (*list)[0];
    }
    EXPECT_EQ(levels, OstrevanDiagnostics::kMaxJsonDepth);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining(OstrevanDiagnostics::kJsonTooDeepMessage));

    m_Log.Clear();
    Ref<ValueList> cycle = New<ValueList>();
    cycle->Add(cycle);
    const std::string written = WriteAs<EventHubJson>(cycle);
    cycle->Clear();
    const std::string expected = std::string(OstrevanDiagnostics::kMaxJsonDepth, '[') + "null" +
                                 std::string(OstrevanDiagnostics::kMaxJsonDepth, ']');
    EXPECT_EQ(written, expected);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}

TEST_F(BridgeJsonTest, TheDeepTextsReadAsNullWithOneErrorEach)
{
    for (const DeepJsonTexts::DeepText& deep : DeepJsonTexts::Make())
    {
        SCOPED_TRACE(deep.name);
        m_Log.Clear();
        EXPECT_EQ(ReadAs<BridgeJson>(deep.text), "null");
        EXPECT_EQ(ReadAs<EventHubJson>(deep.text), "null");
        EXPECT_EQ(m_Log.GetEntries().size(), 2u);
        EXPECT_TRUE(m_Log.HasEntryContaining(OstrevanDiagnostics::kJsonTooDeepMessage));
    }
}

TEST_F(BridgeJsonTest, WritesEachKindOfValue)
{
    const Ref<System::Collections::Hashtable> byNumber = New<System::Collections::Hashtable>();
    byNumber->Add(Box(int32_t{1}), TextOf("one"));
    byNumber->Add(Box(int32_t{2}), Box(true));
    const Ref<ValueMap> members = New<ValueMap>();
    members->set_Item(TextOf("b"), Box(int64_t{2}));
    members->set_Item(TextOf("a"), ListOf({}));
    const Ref<System::Array<int32_t>> numbers = System::Array<int32_t>::New(3);
    (*numbers)[0] = -1;
    (*numbers)[2] = 3;
    struct Case
    {
        Ref<System::Object> value;
        const char* written;
        const char* eventHubWritten; // null: as written
    };
    const Case cases[] = {
        {ListOf({Box(int32_t{1}), TextOf("x"), Box(true), nullptr}), R"([1,"x",true,null])", nullptr},
        {New<ValueMap>(), "{}", nullptr},
        {byNumber, R"({"1":"one","2":true})", nullptr},
        {members, R"({"b":2,"a":[]})", nullptr},
        {numbers, "[-1,0,3]", nullptr},
        {TextOf("line\nfeed \"q\" \\ / \t\x01\x7F"), R"("line\nfeed \"q\" \\ / \t\u0001\u007F")",
         R"("line\nfeed \"q\" \\ / \t\u0001\u007f")"},
        {TextOf("\u00E9\U0001F600"), R"("\u00E9\uD83D\uDE00")", R"("\u00e9\ud83d\ude00")"},
        {Box(u'q'), R"("q")", nullptr},
        {Box(int8_t{-8}), "-8", nullptr},
        {Box(uint8_t{200}), "200", nullptr},
        {Box(int16_t{-300}), "-300", nullptr},
        {Box(uint16_t{60000}), "60000", nullptr},
        {Box(uint32_t{4000000000u}), "4000000000", nullptr},
        {Box(int64_t{-9223372036854775807 - 1}), "-9223372036854775808", nullptr},
        {Box(uint64_t{18446744073709551615u}), "18446744073709551615", nullptr},
        {Box(1.5f), "1.5", nullptr},
        {Box(0.1), "0.1", nullptr},
        {Box(0.1f), "0.1", nullptr},
        {Box(std::nextafter(1.0f, 2.0f)), "1.00000012", "1"},
        {Box(0.1 + 0.2), "0.30000000000000004", "0.3"},
        {Box(1e20), "1E+20", nullptr},
        {Box(-2.5e-7), "-2.5E-07", nullptr},
        {Box(0.0001), "0.0001", nullptr},
        {Box(123456789012345.0), "123456789012345", nullptr},
        {Box(std::nan("")), "NaN", nullptr},
        {New<System::Collections::ArrayList>(), "[]", nullptr},
        {New<System::Exception>(TextOf("odd")), R"("System.Exception: odd")", nullptr},
        {nullptr, "null", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        const char* eventHub = c.eventHubWritten != nullptr ? c.eventHubWritten : c.written;
        EXPECT_EQ(WriteAs<BridgeJson>(c.value), c.written);
        EXPECT_EQ(WriteAs<CallbackJson>(c.value), c.written);
        EXPECT_EQ(WriteAs<EventHubJson>(c.value), eventHub);
        EXPECT_TRUE(IsAscii(BridgeJson::Write(c.value)));
        EXPECT_TRUE(IsAscii(EventHubJson::Write(c.value)));
    }
}

TEST_F(BridgeJsonTest, DecimalsKeepTheirScaleOnlyInEventHubForm)
{
    System::Decimal scaled{};
    scaled.Ctor(1500, 0, 0, true, 3);
    System::Decimal small{};
    small.Ctor(5, 0, 0, false, 4);
    EXPECT_EQ(WriteAs<EventHubJson>(Box(scaled)), "-1.500");
    EXPECT_EQ(WriteAs<BridgeJson>(Box(scaled)), "-1.5");
    EXPECT_EQ(WriteAs<EventHubJson>(Box(small)), "0.0005");
    EXPECT_EQ(WriteAs<BridgeJson>(Box(small)), "0.0005");
}

TEST_F(BridgeJsonTest, NumbersIgnoreADecimalCommaLocale)
{
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const char* const cLocale = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previousC = cLocale != nullptr ? cLocale : "C";
    // Where the machine has a decimal-comma C locale, the C library's number forms take it too.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            break;
    EXPECT_EQ(WriteAs<BridgeJson>(ListOf({Box(1.5f), Box(0.1), Box(1234.5)})), "[1.5,0.1,1234.5]");
    EXPECT_EQ(WriteAs<EventHubJson>(ListOf({Box(1.5f), Box(0.1), Box(1234.5)})), "[1.5,0.1,1234.5]");
    EXPECT_EQ(ReadAs<BridgeJson>("[1.5,-0.25]"), "[d1.5,d-0.25]");
    std::setlocale(LC_NUMERIC, previousC.c_str());
    std::locale::global(previous);
}

namespace
{
// A random tree of the kinds reading makes; doubles have a fraction or an exponent form, since an
// integral double is written as digits that read back as an integer.
Ref<System::Object> RandomTree(std::mt19937_64& random, int depth)
{
    const int kind = static_cast<int>(random() % (depth > 3 ? 5 : 7));
    switch (kind)
    {
    case 0:
        return nullptr;
    case 1:
        return Box(random() % 2 == 0);
    case 2:
        return Box(static_cast<int64_t>(random()));
    case 3:
    {
        double value = 0;
        do
        {
            const uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof(value));
        } while (!std::isfinite(value) || (std::trunc(value) == value && std::fabs(value) < 1e17));
        return Box(value);
    }
    case 4:
    {
        std::u16string text;
        const size_t length = random() % 8;
        for (size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char16_t>(random() % 3 == 0 ? random() % 0x10000 : 32 + random() % 95));
        return System::String::New(text);
    }
    case 5:
    {
        Ref<ValueList> list = New<ValueList>();
        for (uint64_t n = random() % 5; n > 0; --n)
            list->Add(RandomTree(random, depth + 1));
        return list;
    }
    default:
    {
        Ref<ValueMap> map = New<ValueMap>();
        for (uint64_t n = random() % 5; n > 0; --n)
            map->set_Item(System::String::FromUtf8("k" + std::to_string(random() % 10)), RandomTree(random, depth + 1));
        return map;
    }
    }
}

// Equal trees; with digits > 0, numbers agree to that many significant digits (an integer read back
// from a double's digits too).
bool SameTree(System::Object* a, System::Object* b, int digits)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    const auto number = [](System::Object* value, double& out)
    {
        if (value->GetClass() == ScriptRuntime::ClassOf<double>())
            out = ScriptRuntime::Unbox<double>(value);
        else if (value->GetClass() == ScriptRuntime::ClassOf<int64_t>())
            out = static_cast<double>(ScriptRuntime::Unbox<int64_t>(value));
        else
            return false;
        return true;
    };
    double x = 0;
    double y = 0;
    if (digits > 0 && a->GetClass() == ScriptRuntime::ClassOf<double>() && number(b, y) && number(a, x))
        return std::fabs(x - y) <= std::fabs(x) * 5 * std::pow(10.0, -digits);
    if (a->GetClass() == ScriptRuntime::ClassOf<ValueMap>() && b->GetClass() == a->GetClass())
    {
        auto* left = static_cast<ValueMap*>(a);
        auto* right = static_cast<ValueMap*>(b);
        if (left->get_Count() != right->get_Count())
            return false;
        for (const auto& entry : *left)
        {
            Ref<System::Object> other;
            if (!right->TryGetValue(entry.get_Key(), ScriptRuntime::Out(other)) ||
                !SameTree(entry.get_Value().Get(), other.Get(), digits))
                return false;
        }
        return true;
    }
    if (a->GetClass() == ScriptRuntime::ClassOf<ValueList>() && b->GetClass() == a->GetClass())
    {
        auto* left = static_cast<ValueList*>(a);
        auto* right = static_cast<ValueList*>(b);
        if (left->Count() != right->Count())
            return false;
        for (int32_t i = 0; i < left->Count(); ++i)
            if (!SameTree((*left)[i].Get(), (*right)[i].Get(), digits))
                return false;
        return true;
    }
    if (ScriptRuntime::Is<System::String>(a))
        return ScriptRuntime::Is<System::String>(b) &&
               static_cast<System::String*>(a)->View() == static_cast<System::String*>(b)->View();
    return a->Equals(b);
}
} // namespace

TEST_F(BridgeJsonTest, RandomTreesReadBackAsWritten)
{
    constexpr int kEventHubDigits = 15;
    std::mt19937_64 random(306);
    for (int round = 0; round < 300; ++round)
    {
        const Ref<System::Object> tree = RandomTree(random, 0);
        const Ref<System::String> bridge = BridgeJson::Write(tree);
        SCOPED_TRACE(bridge->ToUtf8());
        EXPECT_TRUE(SameTree(tree.Get(), BridgeJson::Read(bridge).Get(), 0));
        EXPECT_TRUE(SameTree(tree.Get(), CallbackJson::Read(CallbackJson::Write(tree)).Get(), 0));
        EXPECT_TRUE(SameTree(tree.Get(), EventHubJson::Read(EventHubJson::Write(tree)).Get(), kEventHubDigits));
        ScriptRuntime::DrainDeferredReleases();
    }
}
} // namespace DiagnosticsTests
