// The native bridge's JSON codec on any text (each byte pair one UTF-16 unit, so every unit and
// unpaired surrogates arrive), in all three forms: reading raises nothing but FormatException; what
// was read writes as pure ASCII, and that text reads back to a value that writes the same text again
// (BridgeJson and CallbackJson exactly; EventHubJson's shorter numbers after one more round). The
// bridge's records read the same text raising only their failure kinds, and what they read and write
// reads back to the same text.
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/Diagnostics/NativeBridge/BridgeRecords.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <string>

namespace BridgeJsonFuzz
{
using ScriptRuntime::Ref;

bool IsAscii(const Ref<System::String>& text)
{
    for (const char16_t c : text->View())
        if (c > 127)
            return false;
    return true;
}

template <class Codec> void Check(const Ref<System::String>& text)
{
    Ref<System::Object> value;
    try
    {
        value = Codec::Read(text);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::FormatException>());
        return;
    }
    const Ref<System::String> written = Codec::Write(value);
    FUZZ_CHECK(IsAscii(written));
    const Ref<System::String> again = Codec::Write(Codec::Read(written));
    const Ref<System::String> settled = Codec::Write(Codec::Read(again));
    FUZZ_CHECK(settled->View() == again->View());
}

template <class Record> void CheckRecord(const Ref<System::String>& text)
{
    Ref<Record> record;
    try
    {
        record = Record::FromJson(text);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::FormatException>() || e.Is<System::NullReferenceException>() ||
                   e.Is<System::InvalidCastException>() || e.Is<System::ArgumentNullException>() ||
                   e.Is<OstrevanDiagnostics::BridgeException>());
        return;
    }
    // A collection read with a null record in it does not write, and a null collection written does not
    // read back: both raise NullReferenceException.
    try
    {
        const Ref<System::String> written = record->ToJson();
        FUZZ_CHECK(Record::FromJson(written)->ToJson()->View() == written->View());
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::NullReferenceException>());
    }
}
} // namespace BridgeJsonFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BridgeJsonFuzz;
    GameFuzzSupport::StartOnce(); // the nesting bound logs through the engine's script API
    LogCapture log; // the nesting bound's error stays out of the output
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const Ref<System::String> text = System::String::New(units);
    Check<OstrevanDiagnostics::BridgeJson>(text);
    Check<OstrevanDiagnostics::CallbackJson>(text);
    Check<OstrevanDiagnostics::EventHubJson>(text);
    CheckRecord<OstrevanDiagnostics::ItemListEvent>(text);
    CheckRecord<OstrevanDiagnostics::EntryMapEvent>(text);
    CheckRecord<OstrevanDiagnostics::PairItemEvent>(text);
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
