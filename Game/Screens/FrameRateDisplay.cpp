/*
 * Measures the frame rate and draws its recent history as fading text lines. OnGUI drives it: it
 * refreshes the line size, places the label when the anchor has changed, takes a reading once the
 * interval has passed, and draws. TakeReading and DrawLines share the ring in lines through
 * nextLine, the slot to be written next, so the advance in one and the index arithmetic in the
 * other must change together. The console rows edit the same settings fields, which take effect at
 * the next pass.
 */
#include "Game/Screens/FrameRateDisplay.h"

#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Brenvik
{
using OstrevanDiagnostics::DebugGuiLayout;
using QuarnEngine::Rect;
using QuarnEngine::TextAnchor;

namespace FrameRateDisplayDetail
{
// Each line is this share of the screen height.
constexpr float kLineShare = 0.02f;

Rect LineRect(float x, float y, float width, float height)
{
    Rect rect{};
    rect.Ctor(x, y, width, height);
    return rect;
}

// The whole text as an integer, or fallback.
int32_t ParseInt(const Ref<System::String>& text, int32_t fallback)
{
    const std::string utf8 = text ? text->ToUtf8() : std::string();
    char* end = nullptr;
    const long value = std::strtol(utf8.c_str(), &end, 10);
    // The end pointer must reach the terminator, so "12a" gives the fallback instead of 12; empty
    // or null text gives it too.
    return utf8.empty() || *end != '\0' ? fallback : static_cast<int32_t>(value);
}

float ParseFloat(const Ref<System::String>& text, float fallback)
{
    const std::string utf8 = text ? text->ToUtf8() : std::string();
    char* end = nullptr;
    const float value = std::strtof(utf8.c_str(), &end);
    // strtof also accepts "inf" and "nan"; the finite test turns those into the fallback, so they
    // never reach the interval comparison.
    return utf8.empty() || *end != '\0' || !std::isfinite(value) ? fallback : value;
}
} // namespace FrameRateDisplayDetail

using namespace FrameRateDisplayDetail;

void FrameRateDisplay::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    lines = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
}

void FrameRateDisplay::Awake()
{
    SingletonMonoBehaviour<FrameRateDisplay>::Awake();
    // The font size is fixed here from the screen height at this moment: 1080 pixels give 21.6,
    // cut to 21.
    style->set_fontSize(static_cast<int32_t>(QuarnEngine::Screen::get_height() * kLineShare));
    set_enabled(false);
}

void FrameRateDisplay::Toggle()
{
    shown = !shown;
    set_enabled(shown);
}

void FrameRateDisplay::ResetMinMax()
{
    // -1 marks no reading, so the next tracked rate becomes both the highest and the lowest.
    maxRate = -1.0f;
    minRate = -1.0f;
}

// Needs lineWidth and lineHeight set, and an anchor from 1 to 6, since it indexes the table
// unchecked; OnGUI sees to both. As the line is as wide as the screen, the alignment puts the text
// at its side: on 1920 by 1080 the right placement starts at x = -2 and the bottom one at y =
// 1056.4.
void FrameRateDisplay::PlaceLabel()
{
    const float screenWidth = static_cast<float>(QuarnEngine::Screen::get_width());
    const float screenHeight = static_cast<float>(QuarnEngine::Screen::get_height());
    const float centre = static_cast<float>(QuarnEngine::Screen::get_width() / 2) - lineWidth * 0.5f;
    const float right = screenWidth - margin - lineWidth;
    const float bottom = screenHeight - margin - lineHeight;
    struct Placement
    {
        TextAnchor alignment;
        float x;
        float y;
    };
    const Placement placements[] = {{TextAnchor::UpperLeft, margin, margin},    {TextAnchor::UpperRight, right, margin},
                                    {TextAnchor::UpperCenter, centre, margin},  {TextAnchor::LowerLeft, margin, bottom},
                                    {TextAnchor::LowerRight, right, bottom},    {TextAnchor::MiddleCenter, centre, bottom}};
    const Placement& placement = placements[anchor - 1];
    style->set_alignment(placement.alignment);
    labelRect = LineRect(placement.x, placement.y, lineWidth, lineHeight);
    appliedAnchor = anchor;
}

void FrameRateDisplay::OnGUI()
{
    lineHeight = QuarnEngine::Screen::get_height() * kLineShare;
    lineWidth = static_cast<float>(QuarnEngine::Screen::get_width());
    if (anchor < 1 || anchor > 6)
        return; // an unknown anchor draws nothing and keeps the rectangle
    if (anchor != appliedAnchor)
        PlaceLabel();
    // Between readings the stored lines are still drawn, because immediate-mode output does not
    // last from one pass to the next.
    if (updateInterval > 0.0f && QuarnEngine::Time::get_time() - lastUpdateTime <= updateInterval)
    {
        DrawLines();
        return;
    }
    TakeReading();
    DrawLines();
}

void FrameRateDisplay::TakeReading()
{
    const float t = useSmoothDeltaTime ? QuarnEngine::Time::get_smoothDeltaTime() : QuarnEngine::Time::get_deltaTime();
    frameTime = t;
    // A frame time of 0, as when game time stands still, keeps the previous rate instead of
    // dividing by zero.
    if (t > 0.0f)
        frameRate = 1.0f / t;
    // While the console is open the frames are the console's, not the game's.
    if (!OstrevanDiagnostics::DebugConsole::DoesInstanceExist() ||
        !OstrevanDiagnostics::DebugConsole::get_ExistingInstance()->get_enabled())
    {
        if (maxRate == -1.0f || frameRate > maxRate)
            maxRate = frameRate;
        if (minRate == -1.0f || frameRate < minRate)
            minRate = frameRate;
    }
    lastUpdateTime = QuarnEngine::Time::get_time();
    if (historySize < 1)
        return; // no ring to write: its position would be taken modulo zero
    char text[48];
    // Truncated before formatting, so 59.9996 prints as 59.999 where %.3f alone would round it up
    // to 60.000.
    std::snprintf(text, sizeof text, "%.3f%s", std::trunc(frameRate * 1000.0f) / 1000.0f, kSuffix);
    // The list grows until the ring has its size, then slots are overwritten in turn: with
    // historySize 3 the writes go to 0, 1, 2, 0. nextLine is at most Count, so the index is either
    // an existing slot or the one Add creates.
    Ref<System::String> line = System::String::FromUtf8(text);
    if (lines->Count() < nextLine + 1)
        lines->Add(line);
    else
        (*lines)[nextLine] = line;
    // Advanced before drawing, so the drawing of this pass also starts at the newest line.
    nextLine = (nextLine + 1) % historySize;
}

void FrameRateDisplay::DrawLines()
{
    const int32_t count = historySize < lines->Count() ? historySize : lines->Count();
    if (count < 1)
        return;
    // Lines run down from a top anchor and up from a bottom one, so older lines move into the
    // screen.
    const float step = QuarnEngine::Screen::get_height() * kLineShare * (anchor <= 3 ? 1.0f : -1.0f);
    Rect rect = labelRect;
    float alpha = 1.0f;
    // Walks from the newest line to the oldest. With three lines and nextLine 1, slot 0 was
    // written last, and k = 2, 1, 0 reads slots 0, 2, 1. Four lines get alpha 1, 0.8, 0.6 and 0.4,
    // so the oldest stays readable.
    for (int32_t k = count - 1; k >= 0; --k)
    {
        color.a = alpha;
        style->get_normal()->set_textColor(color);
        QuarnEngine::GUI::Label(rect, (*lines)[(k + nextLine) % count], style);
        rect = LineRect(rect.get_x(), rect.get_y() + step, rect.get_width(), rect.get_height());
        alpha -= 0.8f / static_cast<float>(count);
    }
}

DebugGuiLayout FrameRateDisplay::DrawSettings(bool expanded, DebugGuiLayout cursor)
{
    return expanded ? DrawConsoleRows(cursor, true) : cursor;
}

// The NextRow calls stay outside the draw tests so that the counting pass and the drawing pass
// advance the layout by the same rows.
DebugGuiLayout FrameRateDisplay::DrawConsoleRows(DebugGuiLayout layout, bool draw)
{
    const float height = OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight();
    auto halves = [](const Rect& row, Rect& left, Rect& right) {
        left = LineRect(row.get_x(), row.get_y(), row.get_width() * 0.5f, row.get_height());
        right = LineRect(row.get_x() + row.get_width() * 0.5f, row.get_y(), row.get_width() * 0.5f, row.get_height());
    };
    Rect left{};
    Rect right{};
    halves(DebugGuiLayout::NextRow(layout, height), left, right);
    if (draw)
    {
        QuarnEngine::GUI::Label(left, System::String::FromUtf8("History lines"));
        // The field is parsed back in the same pass, so text that is no whole number, even an
        // emptied field, sets the history to 1.
        historySize =
            ParseInt(QuarnEngine::GUI::TextInput(right, System::String::FromUtf8(std::to_string(historySize))), 1);
    }
    halves(DebugGuiLayout::NextRow(layout, height), left, right);
    if (draw)
    {
        QuarnEngine::GUI::Label(left, System::String::FromUtf8("Update interval (s)"));
        char interval[32];
        // %g shows 0.2 as "0.2", where std::to_string would fill the field with "0.200000".
        std::snprintf(interval, sizeof interval, "%g", updateInterval);
        updateInterval = ParseFloat(QuarnEngine::GUI::TextInput(right, System::String::FromUtf8(interval)), 0.2f);
    }
    const Rect smoothing = DebugGuiLayout::NextRow(layout, height);
    if (draw)
        useSmoothDeltaTime =
            QuarnEngine::GUI::Checkbox(smoothing, useSmoothDeltaTime, System::String::FromUtf8("Smoothed frame time"));
    return layout;
}
} // namespace Brenvik
