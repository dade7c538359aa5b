/*
 * Finds a field by matching the column name against the header and reading the row at the same
 * index.
 */
#include "Game/BuildingInput/Tables/TableRow.h"

#include "Libraries/Plugins/Data/CsvTable.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Screen.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <array>
#include <string_view>

namespace Brenvik
{
Ref<System::String> TableRow::Field(const char* column) const
{
    // The first match decides: a row too short for it gives null, even if the name repeats.
    for (size_t i = 0; i < m_Header.size(); ++i)
        if (m_Header[i] == column)
            return i < m_Fields.size() ? System::String::FromUtf8(m_Fields[i]) : Ref<System::String>();
    return {};
}

bool TableRow::Has(const char* column) const
{
    return static_cast<bool>(Field(column));
}
} // namespace Brenvik
