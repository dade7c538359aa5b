#pragma once
// TabSeparatedTable: a text split into rows at "\n" (a "\r" before it dropped) and rows into fields at every tab,
// each field unquoted ("x" loses its enclosing quotes, "" becomes "). A plain object, kept by the localization
// service. Main thread.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TabSeparatedTable final : public System::Object
{
    SCRIPT_CLASS(TabSeparatedTable, System::Object)

public:
    SCRIPT_HIDDEN static constexpr char16_t kRowSeparator = u'\n';
    SCRIPT_HIDDEN static constexpr char16_t kDroppedBeforeRowSeparator = u'\r';
    SCRIPT_HIDDEN static constexpr char16_t kFieldSeparator = u'\t';
    SCRIPT_HIDDEN static constexpr char16_t kQuote = u'"';

    void Ctor();
    void Ctor(Ref<System::String> text);
    int32_t get_RowCount();
    // Raises IndexOutOfRangeException outside 0..RowCount-1.
    Ref<System::Array<System::String>> GetRow(int32_t index);

    Ref<System::Collections::Generic::List<System::Array<System::String>>> rows;
    // The rows holding a field that is a lone quote, which cannot be unquoted and is kept as written.
    SCRIPT_HIDDEN std::vector<int32_t> loneQuoteRows;
};
} // namespace Brenvik
