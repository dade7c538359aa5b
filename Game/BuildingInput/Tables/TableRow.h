#pragma once
// TableRow: one data row of a record table, its fields looked up by the header's column names; a column that
// the header or the row lacks reads as null. It refers to the rows it is made from. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

// One data row of a table, its fields looked up by the header's column names.
class TableRow
{
public:
    TableRow(const std::vector<std::string>& header, const std::vector<std::string>& fields)
        : m_Header(header), m_Fields(fields)
    {
    }
    // The field under the column, null when the header or the row lacks it.
    Ref<System::String> Field(const char* column) const;
    bool Has(const char* column) const;

private:
    const std::vector<std::string>& m_Header;
    const std::vector<std::string>& m_Fields;
};
} // namespace Brenvik
