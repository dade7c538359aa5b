/*
 * Edits two numbers as text and copies them into the model's layout on a button press. Both draw
 * methods run through Rows, which lays out the rows, turns each number into text and passes the
 * field's result to Edited. The panel's own two fields hold the numbers between draws, so typing
 * alone doesn't touch the layout.
 */
#include "Game/SceneStates/SizeValues/SizeValuesPanel.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
using OstrevanDiagnostics::DebugGuiLayout;

namespace SizeValuesPanelCpp
{
Ref<System::String> NumberText(float value)
{
    char text[32];
    // %g keeps six significant digits: 0.1234567 is shown as 0.123457. Even with sign and exponent
    // such a text fits the buffer easily.
    std::snprintf(text, sizeof(text), "%g", value);
    return System::String::FromUtf8(text);
}
} // namespace SizeValuesPanelCpp

QuarnEngine::Vector2 SizeValuesPanel::HalfSize()
{
    return get_Model()->HalfSize();
}

Ref<PlayableEntry> SizeValuesPanel::AsPlayableEntry(Ref<System::Object> value)
{
    return ScriptRuntime::As<PlayableEntry>(value.Get());
}

float SizeValuesPanel::Edited(Ref<System::String> shown, Ref<System::String> edited, float value)
{
    // Unchanged text returns the number itself; parsing the shown text instead would round
    // 0.1234567 to 0.123457 just by drawing the panel.
    if (!edited || (shown && edited->ToUtf8() == shown->ToUtf8()))
        return value;
    try
    {
        return Ostrevan::InvariantFormat::ParseFloat(edited);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        // Catching the exception here lets the remaining rows draw; the next draw builds its text
        // from the kept number again.
        QuarnEngine::Debug::LogError(Ref<System::Object>(
            System::String::FromUtf8("Size values: \"" + edited->ToUtf8() + "\" is not a number; the value stays")));
        return value;
    }
}

DebugGuiLayout SizeValuesPanel::DrawDebugRows(bool expanded, DebugGuiLayout cursor)
{
    return Rows(expanded, true, cursor);
}

DebugGuiLayout SizeValuesPanel::DrawConsoleRows(DebugGuiLayout layout, bool draw)
{
    return Rows(true, draw, layout);
}

DebugGuiLayout SizeValuesPanel::Rows(bool expanded, bool draw, DebugGuiLayout cursor)
{
    if (expanded)
    {
        const float height = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
        // The rows are taken before draw is looked at, so a measuring pass moves the cursor as far
        // as a drawing one.
        const QuarnEngine::Rect widthRow = DebugGuiLayout::NextRow(cursor, height);
        const QuarnEngine::Rect heightRow = DebugGuiLayout::NextRow(cursor, height);
        const QuarnEngine::Rect applyRow = DebugGuiLayout::NextRow(cursor, height);
        if (draw)
        {
            Ref<System::String> width = SizeValuesPanelCpp::NumberText(editedWidth);
            editedWidth = Edited(width, QuarnEngine::GUI::TextInput(widthRow, width), editedWidth);
            Ref<System::String> heightText = SizeValuesPanelCpp::NumberText(editedHeight);
            editedHeight = Edited(heightText, QuarnEngine::GUI::TextInput(heightRow, heightText), editedHeight);
            if (QuarnEngine::GUI::Button(applyRow, System::String::FromUtf8("Apply size")))
            {
                get_Model()->get_Layout()->FirstValue = editedWidth;
                get_Model()->get_Layout()->SecondValue = editedHeight;
            }
        }
    }
    // The cursor is this method's own copy, so callers have to go on with the returned one.
    cursor.y += kGap;
    return cursor;
}
} // namespace Brenvik
