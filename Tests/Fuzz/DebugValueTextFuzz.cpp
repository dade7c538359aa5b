// The developer console's value texts on any argument text (the first byte picks the parameter type:
// the numbers, the boolean, text, an enumeration and a type without a rule; each later byte is one
// character): a parse gives a value of that type, or the text itself, or raises FormatException,
// OverflowException or (an enumeration name it lacks) ArgumentException, nothing else. What it accepts
// shows as a text that reads back to a value shown the same, except a single, which shows rounded.
#include "Libraries/Diagnostics/Console/DebugValueText.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

namespace DebugValueTextFuzz
{
using OstrevanDiagnostics::DebugValueText;
using ScriptRuntime::Ref;

Ref<System::Type> TypeFor(uint8_t pick)
{
    switch (pick % 7)
    {
    case 0:
        return ScriptRuntime::TypeOf<int32_t>();
    case 1:
        return ScriptRuntime::TypeOf<float>();
    case 2:
        return ScriptRuntime::TypeOf<double>();
    case 3:
        return ScriptRuntime::TypeOf<bool>();
    case 4:
        return ScriptRuntime::TypeOf<System::String>();
    case 5:
        return ScriptRuntime::TypeOf<System::Reflection::BindingFlags>();
    default:
        return ScriptRuntime::TypeOf<int64_t>();
    }
}

// The parse's value, or null when it raised one of the errors it may raise.
Ref<System::Object> Outcome(const Ref<System::String>& text, const Ref<System::Type>& type)
{
    try
    {
        return DebugValueText::Parse(text, type);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::FormatException>() || e.Is<System::OverflowException>() ||
                   e.Is<System::ArgumentException>());
        return Ref<System::Object>();
    }
}
} // namespace DebugValueTextFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DebugValueTextFuzz;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    if (size == 0)
        return 0;
    const Ref<System::Type> type = TypeFor(data[0]);
    const Ref<System::String> text = System::String::New(std::u16string(data + 1, data + size));
    const Ref<System::Object> value = Outcome(text, type);
    if (!value.IsNull())
    {
        const bool textual =
            type == ScriptRuntime::TypeOf<System::String>() || type == ScriptRuntime::TypeOf<int64_t>();
        FUZZ_CHECK(value->GetType() == (textual ? ScriptRuntime::TypeOf<System::String>() : type));
        const Ref<System::String> shown = DebugValueText::ToText(value, value->GetType());
        if (type != ScriptRuntime::TypeOf<float>())
            FUZZ_CHECK(
                DebugValueText::ToText(DebugValueText::Parse(shown, type), value->GetType())->Equals(shown.Get()));
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

// Seeds: the texts the console's parameter rows start with and those a user types, accepted and refused.
int main(int argc, char** argv)
{
    using SerializeFuzzSeeds::WriteSeed;
    LLVMFuzzerInitialize(&argc, &argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    struct Seed
    {
        const char* name;
        uint8_t type; // TypeFor's pick
        const char* text;
    };
    const Seed seeds[] = {
        {"int-blanks", 0, " 42 "},
        {"int-fraction", 0, "4.5"},
        {"int-overflow", 0, "2147483648"},
        {"float-exponent", 1, "2e2"},
        {"float-groups", 1, "1,000.5"},
        {"double-sign", 2, "-0.25"},
        {"bool-capitals", 3, "TRUE"},
        {"bool-type-name", 3, "Boolean"},
        {"text", 4, " any text "},
        {"enum-name", 5, "Public"},
        {"enum-names", 5, "Public, Static"},
        {"enum-case", 5, "public"},
        {"enum-number", 5, "16"},
        {"other", 6, "1, 2"},
    };
    bool ok = true;
    for (const Seed& seed : seeds)
    {
        SerializeFuzzSeeds::Bytes bytes = {seed.type};
        for (const char* c = seed.text; *c != 0; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
        ok = WriteSeed(folder, (std::string("seed-") + seed.name).c_str(), bytes) && ok;
    }
    return ok ? 0 : 1;
}
#endif
