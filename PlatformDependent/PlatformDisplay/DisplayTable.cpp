/*
 * Keeps the fixed table that matches platform screens to display indices, and passes it on to
 * scripts. UpdateDisplayList reconciles the records with the connected screens, marks their sizes
 * unknown and raises the changed flag. GetDisplayInfo then fills in a record through the
 * registered queries on its first read. Delivery sends the handles to the script side but leaves
 * the flag set; ClearDisplayListChanged is the separate call that lowers it.
 */
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"

namespace DisplayTableCpp
{
DisplayRecord s_Records[kMaxDisplays];
// Parallel to s_Records by index; it covers the refresh rate as well as the size.
bool s_SizeKnown[kMaxDisplays] = {};
// Records in use or freed since the last reset: it grows but does not shrink when a screen leaves,
// so other displays keep their indices.
uint32_t s_Count = 0;
bool s_Changed = false;
DisplaySizeQuery s_SizeQuery = nullptr;
DisplayRefreshRateQuery s_RefreshRateQuery = nullptr;

bool Contains(const PlatformScreen* screens, uint32_t count, PlatformScreen screen)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (screens[i] == screen)
            return true;
    }
    return false;
}

// The core script class table is built (with its required lookups, which log their misses) only
// once the script side has a Display class at all.
const CoreScriptingClasses* ClassesWithDisplay()
{
    if (FindScriptingClassInAssembly("QuarnEngine.CoreModule.dll", "QuarnEngine", "Display") == nullptr)
        return nullptr;
    return GetCoreScriptingClasses();
}

bool HasRecord(PlatformScreen screen)
{
    for (uint32_t i = 0; i < s_Count; ++i)
    {
        if (s_Records[i].m_Screen == screen)
            return true;
    }
    return false;
}
} // namespace DisplayTableCpp

void SetDisplaySizeQuery(DisplaySizeQuery query)
{
    DisplayTableCpp::s_SizeQuery = query;
}

void SetDisplayRefreshRateQuery(DisplayRefreshRateQuery query)
{
    DisplayTableCpp::s_RefreshRateQuery = query;
}

void UpdateDisplayList(const PlatformScreen* screens, uint32_t count)
{
    using namespace DisplayTableCpp;
    // Freeing comes first so that a new screen can take over a record in the same update. With
    // records A, B and the list A, C, B's record is freed and C becomes index 1; the count stays
    // 2.
    for (uint32_t i = 0; i < s_Count; ++i)
    {
        if (s_Records[i].m_Screen != 0 && !Contains(screens, count, s_Records[i].m_Screen))
            s_Records[i].m_Screen = 0;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const PlatformScreen screen = screens[i];
        // A zero handle must be ruled out before HasRecord, because free records hold 0 too. A
        // handle listed twice is skipped once its first entry has a record.
        if (screen == 0 || HasRecord(screen))
            continue;
        bool placed = false;
        for (uint32_t r = 0; r < s_Count && !placed; ++r)
        {
            if (s_Records[r].m_Screen == 0)
            {
                // Clears the former screen's size and rate, which would otherwise remain if no
                // query is registered.
                s_Records[r] = DisplayRecord();
                s_Records[r].m_Screen = screen;
                placed = true;
            }
        }
        if (!placed && s_Count < kMaxDisplays)
        {
            s_Records[s_Count] = DisplayRecord();
            s_Records[s_Count++].m_Screen = screen;
        }
    }
    // Screens that kept their record are asked again too, as their surface may have changed.
    for (uint32_t i = 0; i < s_Count; ++i)
        s_SizeKnown[i] = false;
    s_Changed = true;
}

void InvalidateDisplaySize(PlatformScreen screen)
{
    using namespace DisplayTableCpp;
    for (uint32_t i = 0; i < s_Count; ++i)
    {
        if (s_Records[i].m_Screen == screen && screen != 0)
            s_SizeKnown[i] = false;
    }
}

// The pointer leads into the table itself, so a later update or reset changes what it shows; read
// it again after either.
const DisplayRecord* GetDisplayInfo(int32_t index)
{
    using namespace DisplayTableCpp;
    if (index < 0 || static_cast<uint32_t>(index) >= s_Count || s_Records[index].m_Screen == 0)
        return nullptr;
    DisplayRecord& record = s_Records[index];
    if (!s_SizeKnown[index])
    {
        // Marked before asking, so a query that calls back in here gets the record as it stands
        // instead of asking again. Registering a query later does not clear the mark: the values
        // stay until an update or InvalidateDisplaySize.
        s_SizeKnown[index] = true;
        if (s_SizeQuery != nullptr)
            s_SizeQuery(record.m_Screen, record.m_RenderingWidth, record.m_RenderingHeight);
        if (s_RefreshRateQuery != nullptr)
            record.m_RefreshRate = s_RefreshRateQuery(record.m_Screen);
    }
    return &record;
}

// Includes freed records, so GetDisplayInfo can return null for an index below this count.
uint32_t GetDisplayCount()
{
    return DisplayTableCpp::s_Count;
}

bool IsDisplayRendered(int32_t index)
{
    return index == 0;
}

int32_t GetRelativeMouseDisplay(float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    return 0;
}

bool SendDisplayListToScripts()
{
    using namespace DisplayTableCpp;
    const CoreScriptingClasses* classes = ClassesWithDisplay();
    if (classes == nullptr || classes->displayRecreateDisplayList == nullptr)
        return false;
    ScriptingArrayPtr screens = ScriptingArrayNew(ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::IntPtr),
                                                  sizeof(void*), static_cast<int32_t>(s_Count));
    if (screens == nullptr)
        return false;
    // Freed records are sent as 0 rather than left out, which keeps script array positions equal
    // to the indices used here.
    for (uint32_t i = 0; i < s_Count; ++i)
    {
        *static_cast<uintptr_t*>(ScriptingArrayGetElementAddress(screens, sizeof(void*), static_cast<int32_t>(i))) =
            s_Records[i].m_Screen;
    }
    ScriptingInvocation invocation(classes->displayRecreateDisplayList);
    invocation.AddArray(screens);
    invocation.InvokeIfValid();
    return true;
}

bool DeliverDisplayListChange()
{
    // The list is rebuilt before the update event fires, so its listeners find the new displays.
    // The event does not depend on the first call having succeeded.
    bool called = SendDisplayListToScripts();
    const CoreScriptingClasses* classes = DisplayTableCpp::ClassesWithDisplay();
    if (classes != nullptr && classes->displayFireDisplaysUpdated != nullptr)
    {
        ScriptingInvocation invocation(classes->displayFireDisplaysUpdated);
        invocation.InvokeIfValid();
        called = true;
    }
    return called;
}

bool IsDisplayListChanged()
{
    return DisplayTableCpp::s_Changed;
}

void ClearDisplayListChanged()
{
    DisplayTableCpp::s_Changed = false;
}

// The registered queries survive a reset. With the changed flag lowered, the emptied table is not
// reported as a change.
void ResetDisplayTable()
{
    using namespace DisplayTableCpp;
    for (uint32_t i = 0; i < kMaxDisplays; ++i)
    {
        s_Records[i] = DisplayRecord();
        s_SizeKnown[i] = false;
    }
    s_Count = 0;
    s_Changed = false;
}
