// The developer GUI's layout cursor (rows and indents), its scale from the screen's density (the device
// profile's, none, and another) and its shared styles, made once.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/Screen.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::DebugGuiLayout;
using OstrevanDiagnostics::DebugGuiScale;
using OstrevanDiagnostics::DebugGuiStyles;

TEST(DebugGuiLayout, NextRowHandsOutTheRowAndMovesDownAndIndentNarrowsUntilUndone)
{
    DebugGuiLayout cursor{10.0f, 20.0f, 300.0f};
    const QuarnEngine::Rect first = DebugGuiLayout::NextRow(cursor, 25.0f);
    EXPECT_TRUE(first == (QuarnEngine::Rect{10.0f, 20.0f, 300.0f, 25.0f}));
    EXPECT_FLOAT_EQ(cursor.y, 45.0f);
    DebugGuiLayout::Indent(cursor, 10.0f);
    const QuarnEngine::Rect indented = DebugGuiLayout::NextRow(cursor, 5.0f);
    EXPECT_TRUE(indented == (QuarnEngine::Rect{20.0f, 45.0f, 290.0f, 5.0f}));
    DebugGuiLayout::Indent(cursor, -10.0f);
    EXPECT_FLOAT_EQ(cursor.x, 10.0f);
    EXPECT_FLOAT_EQ(cursor.width, 300.0f);
    EXPECT_FLOAT_EQ(cursor.y, 50.0f);
}

TEST(DebugGuiScale, RowsAreTwentyAndThirtyUnitsTimesTheDensityFactor)
{
    struct Case
    {
        const char* name;
        bool screen;
        float dpi;
        float factor;
    };
    const Case cases[] = {
        {"no screen", false, 0.0f, 1.0f},
        {"a screen without a dpi", true, 0.0f, 1.0f},
        {"the device profile's density", true, DeviceProfile{}.screenDpi, 0.6f},
        {"twice the base density", true, 320.0f, 2.0f},
    };
    const bool madeScreen = GetScreenManagerPtr() == nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.screen && GetScreenManagerPtr() == nullptr)
            CreateScreenManager();
        if (!c.screen && madeScreen)
            DestroyScreenManager();
        ScreenDeviceFacts facts;
        facts.dpi = c.dpi;
        SetScreenDeviceFacts(facts);
        EXPECT_FLOAT_EQ(QuarnEngine::Screen::get_dpi(), c.screen ? c.dpi : 0.0f);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_Factor(), c.factor);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_RowHeight(), 20.0f * c.factor);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_LargeRowHeight(), 30.0f * c.factor);
    }
    SetScreenDeviceFacts(ScreenDeviceFacts{});
    if (madeScreen)
        DestroyScreenManager();
}

TEST(DebugGuiStyles, TheLabelAndButtonStylesAreMadeOnceAndShared)
{
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> label = DebugGuiStyles::get_Label();
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> button = DebugGuiStyles::get_Button();
    ASSERT_FALSE(label.IsNull());
    ASSERT_FALSE(button.IsNull());
    EXPECT_NE(label.Get(), button.Get());
    DebugGuiStyles::Create();
    EXPECT_EQ(DebugGuiStyles::get_Label().Get(), label.Get());
    EXPECT_EQ(DebugGuiStyles::get_Button().Get(), button.Get());
    EXPECT_EQ(button->get_alignment(), QuarnEngine::TextAnchor::MiddleCenter);
}
} // namespace DiagnosticsTests
