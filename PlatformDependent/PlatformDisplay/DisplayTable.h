#pragma once
// The engine's table of displays: up to 8 records, record 0 the main screen, each holding the
// platform screen shown on it and the size of its rendering surface, fetched from the shell when
// first asked after the record changed. The shell updates the list as screens connect and
// disconnect (a screen keeps its record while connected; a new one takes the first free record),
// and the list reaches scripts through the core script class table's two Display methods (skipped
// while those slots are null). Only the main display is rendered.
//
// Threads: main thread.
#include <cstdint>

using PlatformScreen = uintptr_t; // the platform screen handle; 0 is none

constexpr uint32_t kMaxDisplays = 8;

struct DisplayRecord
{
    PlatformScreen m_Screen = 0; // 0 marks a free record
    int32_t m_RenderingWidth = 0;
    int32_t m_RenderingHeight = 0;
    float m_RefreshRate = 0.0f; // the screen's frames a second, fetched with the size (0: not told)
};

// The shell's answer for a screen's rendering surface (it initialises rendering on the screen).
using DisplaySizeQuery = void (*)(PlatformScreen screen, int32_t& width, int32_t& height);
void SetDisplaySizeQuery(DisplaySizeQuery query);
// The shell's answer for the most frames a second a screen shows.
using DisplayRefreshRateQuery = float (*)(PlatformScreen screen);
void SetDisplayRefreshRateQuery(DisplayRefreshRateQuery query);

// screens[0] is the main screen; a ninth screen and later ones are left out. Marks the display
// list as changed for the next deferred platform step.
void UpdateDisplayList(const PlatformScreen* screens, uint32_t count);
void InvalidateDisplaySize(PlatformScreen screen);
// Null for an index below 0, at or above the count, or of a free record; fetches the size and the
// refresh rate first when they are not known.
const DisplayRecord* GetDisplayInfo(int32_t index);
uint32_t GetDisplayCount();
bool IsDisplayRendered(int32_t index);
// No multi-display mouse mapping on this platform: both outputs 0, result 0.
int32_t GetRelativeMouseDisplay(float& x, float& y);

// Display.RecreateDisplayList(IntPtr[] screens) with the records' screens; nothing while the slot
// is null. Returns whether the script method was called.
bool SendDisplayListToScripts();
// SendDisplayListToScripts, then Display.FireDisplaysUpdated; returns whether either was called.
bool DeliverDisplayListChange();
// Whether UpdateDisplayList ran since the last delivery (the deferred step's question).
bool IsDisplayListChanged();
void ClearDisplayListChanged();

// Empties the table (tests, shutdown).
void ResetDisplayTable();
