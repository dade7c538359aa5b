// A language table's text asset from outside: the input is the asset's bytes, read as UTF-8 (bad bytes
// as U+FFFD) and loaded into a language table. Checks that nothing crashes or reads outside the text;
// that the table holds no more entries than the text has rows; that every key is non-empty, trimmed
// and lower-cased; that the lookup of every key gives a text without an error; and that
// loading the same text again into a second table gives the same entries.
#include "Game/Localization/LanguageTable.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Localization/TabSeparatedTable.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <string_view>

namespace LanguageTableFuzz
{
using Brenvik::LanguageTable;
using ScriptRuntime::Ref;

Ref<LanguageTable> Loaded(const Ref<System::String>& text)
{
    Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<Brenvik::LocalizationService>(),
                                                                 System::String::FromUtf8("Fuzz"), System::String::FromUtf8("en"));
    table->Load(text);
    return table;
}
} // namespace LanguageTableFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LanguageTableFuzz;
    GameFuzzSupport::StartOnce();
    // No input manager here: the lookups take a device with a pointer.
    LanguageTable::SetPointerDeviceCheck([] { return true; });
    const Ref<System::String> text =
        System::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    LogCapture log;
    Ref<LanguageTable> table = Loaded(text);
    const int32_t rows = ScriptRuntime::New<Brenvik::TabSeparatedTable>(text)->get_RowCount();
    FUZZ_CHECK(table->get_Entries()->Count() <= rows);
    Ref<LanguageTable> again = Loaded(text);
    FUZZ_CHECK(again->get_Entries()->Count() == table->get_Entries()->Count());
    for (const auto& entry : *table->get_Entries())
    {
        const Ref<System::String> key = entry.get_Key();
        FUZZ_CHECK(key->GetLength() > 0);
        FUZZ_CHECK(System::String::Equals(key->Trim().Get(), key.Get()));
        FUZZ_CHECK(System::String::Equals(key->ToLower().Get(), key.Get()));
        Ref<System::String> other;
        FUZZ_CHECK(again->get_Entries()->TryGetValue(key, ScriptRuntime::Out(other)) &&
                   System::String::Equals(other.Get(), entry.get_Value().Get()));
        // A present key, or a variant of it tried first, always has a text.
        const int errorsBefore = GameFuzzSupport::CountErrors(log);
        FUZZ_CHECK(!table->Translate(key).IsNull());
        FUZZ_CHECK(GameFuzzSupport::CountErrors(log) == errorsBefore);
    }
    return 0;
}
