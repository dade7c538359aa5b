#pragma once
// TableRowReader: typed reads of one named cell of a CSV row, for the game's table records, which keep
// their defaults where a reader answers false. Numbers read in the invariant form; the float readers also
// take a trailing '%' (a hundredth) and ',' as the decimal point, and so refuse digit grouping. A cell
// that is none (no such column, or a row short of it) makes every reader false except TryGetBool, which
// answers true and reads false. Main thread.
#include "Libraries/Plugins/Data/CsvRow.h"
#include "Libraries/StandardScripts/Json/JsonNumberText.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace OstrevanPlugins
{
class TableRowReader : public System::Object
{
    SCRIPT_CLASS(TableRowReader, System::Object)

public:
    static bool TryGetText(Ref<CsvRow> row, Ref<System::String> name, Ref<System::String>& value);
    static bool TryGetInt(Ref<CsvRow> row, Ref<System::String> name, int32_t& value);
    // value is true for one of the true texts ("1", "true", "True", "TRUE", "yes"), else false.
    static bool TryGetBool(Ref<CsvRow> row, Ref<System::String> name, bool& value);
    static bool TryGetFloat(Ref<CsvRow> row, Ref<System::String> name, float& value);
    static bool TryGetDouble(Ref<CsvRow> row, Ref<System::String> name, double& value);
    // The default, and false, when the header has no such column.
    static bool TryGetDoubleOr(Ref<CsvRow> row, Ref<System::String> name, double& value, double defaultValue);

    // The cell converted as the class library's general conversion converts a text: integers and floating
    // numbers parsed, booleans as true or false in any case, texts as they are. An enumeration is no
    // conversion target of a text there, so it reads false. False leaves value at the type's default.
    template <class T> static bool TryGetValue(Ref<CsvRow> row, Ref<System::String> name, T& value)
    {
        value = T{};
        Ref<System::String> text = Cell(row, name);
        if constexpr (std::is_same_v<T, Ref<System::String>>)
        {
            value = text;
            return true;
        }
        else
        {
            if (!text)
                return false;
            if constexpr (std::is_same_v<T, bool>)
                return Ostrevan::ParseInvariantBool(text->View(), value);
            else if constexpr (std::is_integral_v<T>)
            {
                int64_t parsed = 0;
                if (!Ostrevan::ParseInvariantInt64(text->View(), parsed) || parsed < std::numeric_limits<T>::min() ||
                    parsed > std::numeric_limits<T>::max())
                    return false;
                value = static_cast<T>(parsed);
                return true;
            }
            else if constexpr (std::is_floating_point_v<T>)
            {
                double parsed = 0;
                if (!Ostrevan::ParseInvariantDouble(text->View(), Ostrevan::NumberGroups::Allowed, parsed))
                    return false;
                value = static_cast<T>(parsed);
                return true;
            }
            else
            {
                static_assert(std::is_enum_v<T>, "TryGetValue converts to numbers, booleans, texts and enumerations");
                return false;
            }
        }
    }

private:
    SCRIPT_HIDDEN static Ref<System::String> Cell(const Ref<CsvRow>& row, const Ref<System::String>& name)
    {
        return row ? row->GetField(name) : nullptr;
    }
    SCRIPT_HIDDEN static bool ReadFloating(const Ref<System::String>& text, double& value);
};
} // namespace OstrevanPlugins
