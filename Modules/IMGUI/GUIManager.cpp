/*
 * Routes queued input events and repaints to the GUI behaviours of one display. Both end in
 * DispatchEvent, which lends the display's saved keyboard focus and window list to its GUI state
 * and runs a layout pass to learn each behaviour's depth. It then sends the real event through the
 * sorted depth list, lowest depth first for input and highest first for a repaint, with the
 * windows slotted in near depth 1. The mouse-used flag carries over from one input dispatch to the
 * next until a repaint clears it.
 */
#include "Modules/IMGUI/GUIManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GUITextureQueue.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/Generated/InputLegacyScriptingClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/Generated/IMGUIScriptingClasses.h"

#include <vector>

namespace GUIManagerCpp
{
constexpr uint32_t kEntryChunkBytes = 32768;
constexpr float kLockedCursorPosition = -10000.0f;
constexpr uint16_t kTabCharacter = 9;
constexpr uint16_t kBackTabCharacter = 25;
constexpr int32_t kShiftModifier = 1;

bool ObjectExists(int32_t instanceID)
{
    return InstanceIDToObject(instanceID) != nullptr;
}

double RealtimeSinceStartup()
{
    TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

bool CursorLocked()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetCursorLockMode() == kCursorLockLocked;
}
} // namespace GUIManagerCpp

GUIManager::GUIManager() : m_EntryPool(kMemInput, "FixedSize 32", sizeof(Entry), GUIManagerCpp::kEntryChunkBytes)
{
    // RepaintDisplay copies this entry, so each display needs one even before its first queued
    // event.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        m_LastDisplayEvent[display] = InputEvent(display);
}

GUIManager::~GUIManager()
{
    FreeDepthList();
    for (DisplayKeyboardState& keyboard : m_KeyboardStates)
    {
        DestroyWindowList(keyboard.windows);
        keyboard.windows = nullptr;
    }
}

void GUIManager::PaintWindows(GUIState& state)
{
    // Without windows the clip pass is skipped too: it would only reset the clip state.
    if (state.m_Windows == nullptr)
        return;
    GUIClipState& clip = state.m_CanvasGUIState.m_GUIClipState;
    clip.BeginClipPass(state.GetCurrentEvent(), state.m_PixelsPerPoint);
    WindowEndPass(state);
    clip.EndClipPass(state.GetCurrentEvent());
}

void GUIManager::FreeDepthList()
{
    while (m_DepthList != nullptr)
    {
        // The next pointer must be read before the entry is destroyed and its memory goes back to
        // the pool. Entries are built by placement new, hence the explicit destructor call.
        Entry* next = m_DepthList->next;
        m_DepthList->~Entry();
        m_EntryPool.Deallocate(m_DepthList);
        m_DepthList = next;
    }
    m_DepthCount = 0;
}

void GUIManager::AppendEntry(GUIBehaviourNode& node, int32_t instanceID, int32_t depth)
{
    Entry* entry = new (m_EntryPool.Allocate()) Entry;
    entry->depth = depth;
    entry->node = &node;
    entry->instanceID = instanceID;
    // Holding the address of the link, not the entry, lets an empty list and a filled one share
    // the same code. Appending keeps the layout order, which the stable sort relies on for equal
    // depths.
    Entry** tail = &m_DepthList;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = entry;
    ++m_DepthCount;
}

void GUIManager::SortDepthList()
{
    // Insertion into a new list keeps entries of equal depth in their order.
    Entry* sorted = nullptr;
    Entry* entry = m_DepthList;
    while (entry != nullptr)
    {
        Entry* next = entry->next;
        Entry** position = &sorted;
        // The comparison steps past equal depths. Entries a, b, c with depths 2, 1, 2 come out as
        // b, a, c; a strict comparison would put c before a.
        while (*position != nullptr && (*position)->depth <= entry->depth)
            position = &(*position)->next;
        entry->next = *position;
        *position = entry;
        entry = next;
    }
    m_DepthList = sorted;
}

bool GUIManager::CallEntry(const Entry& entry, int32_t display)
{
    // An earlier callback may have destroyed this behaviour. The ID is tested first, so the node
    // is not touched once the object is gone, and false lets the event go on to the next entry.
    if (!GUIManagerCpp::ObjectExists(entry.instanceID) || entry.node->behaviour == nullptr)
        return false;
    return DoGUI(*entry.node->behaviour, *entry.node->state, 1, 0, display);
}

void GUIManager::ProcessQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
    {
        // This runs before the dispatch loop erases used events and skips mouse moves, so the next
        // repaint starts from the newest event of the display either way.
        const int32_t newest = queue.FindLastEventOfDisplay(display);
        if (newest >= 0)
            m_LastDisplayEvent[display] = queue.GetEventAt(static_cast<size_t>(newest));
    }
    std::vector<size_t> used;
    for (size_t index = 0; index < queue.GetEventCount(); ++index)
    {
        // Dispatch works on a copy and reports back through its type; the queued event itself
        // keeps its type and is only erased if used.
        InputEvent copy = queue.GetEventAt(index);
        if (copy.type == InputEventType::MouseMove)
            continue;
        if (copy.type == InputEventType::MouseDown || copy.type == InputEventType::MouseUp ||
            copy.type == InputEventType::KeyDown)
            if (copy.displayIndex >= 0 && copy.displayIndex < kGUIDisplayCount)
                m_LastInputTime[copy.displayIndex] = GUIManagerCpp::RealtimeSinceStartup();
        DispatchEvent(copy, GUIDispatchPass::Input);
        if (copy.type == InputEventType::Used)
            used.push_back(index);
    }
    // Erasing from the highest index down keeps the remaining indices valid. With 1 and 3 used,
    // erasing 1 first would move event 3 to index 2.
    for (auto index = used.rbegin(); index != used.rend(); ++index)
        queue.EraseEventAt(*index);
}

void GUIManager::RepaintDisplay(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // The copy leaves the remembered event's own type in place.
    InputEvent copy = m_LastDisplayEvent[display];
    copy.type = InputEventType::Repaint;
    copy.displayIndex = display;
    GUITextureQueue::Clear();
    DispatchEvent(copy, GUIDispatchPass::Repaint);
}

void GUIManager::DispatchEvent(InputEvent& event, GUIDispatchPass pass)
{
    const int32_t display = event.displayIndex;
    GUIState* stateOfDisplay = GetGUIStateOfDisplay(display);
    if (stateOfDisplay == nullptr)
        return;
    GUIState& state = *stateOfDisplay;
    state.m_PixelsPerPoint = 1.0f;
    Scripting::QuarnEngine::EventProxy::Internal_MakeMasterEventCurrent(display);
    state.GetCurrentEvent() = event;
    PushGUIDisplay(display);
    DisplayKeyboardState& keyboard = m_KeyboardStates[display];
    state.SetKeyboardControl(keyboard.keyboardControl);
    state.m_Windows = keyboard.windows;
    // The window list has one holder at a time: the state during the dispatch, the keyboard record
    // between dispatches. The destructor frees the lists from the keyboard records.
    keyboard.windows = nullptr;
    state.m_AllowKeyboardFocus = keyboard.allowKeyboardFocus;

    // Every return from here on must call this, or the display stays pushed and its windows and
    // focus are not handed back. With copyType the caller learns whether the event became Used.
    const auto finish = [&](bool copyType)
    {
        if (copyType)
            event.type = state.GetCurrentEvent().type;
        keyboard.keyboardControl = state.m_KeyboardControl;
        ReleaseWindowReferences(state.m_Windows);
        keyboard.windows = state.m_Windows;
        state.m_Windows = nullptr;
        keyboard.allowKeyboardFocus = state.m_AllowKeyboardFocus;
        PopGUIDisplay();
    };
    if (m_Behaviours.IsEmpty())
    {
        m_MouseUsed = false;
        finish(false);
        return;
    }
    InputEvent& current = state.GetCurrentEvent();
    if (GUIManagerCpp::CursorLocked())
        current.mousePosition = Vector2f(GUIManagerCpp::kLockedCursorPosition, GUIManagerCpp::kLockedCursorPosition);
    // The direction is taken before any script runs, since a callback may change the current
    // event. A tab gives 1, or -1 with shift held.
    int32_t tabDirection = 0;
    if (current.type == InputEventType::KeyDown &&
        (current.character == GUIManagerCpp::kTabCharacter || current.character == GUIManagerCpp::kBackTabCharacter))
        tabDirection = (current.modifiers & GUIManagerCpp::kShiftModifier) != 0 ? -1 : 1;

    // The safe walk: every node moves back to the behaviour list just before it is handled, so
    // behaviours enabled or disabled meanwhile neither break the walk nor run twice; one enabled
    // during the walk joins the list's tail and waits for the next dispatch.
    struct Candidate
    {
        GUIBehaviourNode* node;
        int32_t instanceID;
    };
    // The ID is kept beside the node because a later callback can destroy the behaviour before its
    // layout turn.
    std::vector<Candidate> candidates;
    candidates.reserve(m_Behaviours.Count());
    GUIBehaviourList walk;
    walk.TakeAll(m_Behaviours);
    bool usedWithoutLayout = false;
    while (GUIBehaviourNode* node = walk.First())
    {
        m_Behaviours.PushBack(*node);
        if (node->behaviour == nullptr || (node->state->guiDisplayMask & (1 << display)) == 0)
            continue;
        if (!node->state->useGUILayout)
        {
            // Behaviours without layout get the real event here, in list order and ahead of all
            // layout. Once one uses it the others of this kind are skipped, but those with layout
            // are still collected.
            if (!usedWithoutLayout)
                usedWithoutLayout = DoGUI(*node->behaviour, *node->state, 0, 0, display);
            continue;
        }
        candidates.push_back(Candidate{node, node->behaviour->GetInstanceID()});
    }

    FreeDepthList();
    if (!candidates.empty())
    {
        // If a behaviour without layout already used the event, the saved type is Used and returns
        // after the layout, which keeps the input pass from calling the entries.
        const InputEventType type = current.type;
        current.type = InputEventType::Layout;
        WindowBeginPass(state);
        for (const Candidate& candidate : candidates)
        {
            // The ID catches behaviours destroyed by an earlier layout call, the link test those
            // taken off the behaviour list.
            if (!GUIManagerCpp::ObjectExists(candidate.instanceID) || !candidate.node->IsLinked())
                continue;
            DoGUI(*candidate.node->behaviour, *candidate.node->state, 1, 0, display);
            // The depth is read straight after the behaviour's own call, before the next one can
            // change it, so sorting has to wait until all have run.
            AppendEntry(*candidate.node, candidate.instanceID, state.m_Depth);
        }
        PaintWindows(state);
        SortDepthList();
        current.type = type;
    }

    if (pass == GUIDispatchPass::Input)
    {
        state.m_CanvasGUIState.m_IsMouseUsed = m_MouseUsed ? 1 : 0;
        if (current.type != InputEventType::Used)
            CallEntriesWithWindows(state, display);
        const bool wasUsed = current.type == InputEventType::Used;
        // The caller's event still holds the original type until finish runs, while the current
        // one shows the outcome. A mouse press that nothing used therefore drops the keyboard
        // focus.
        if (event.type == InputEventType::MouseDown && !wasUsed)
            state.m_KeyboardControl = 0;
        if ((event.type == InputEventType::MouseDown || event.type == InputEventType::MouseUp) && wasUsed)
            state.m_CanvasGUIState.m_IsMouseUsed = 1;
    }
    else
    {
        m_MouseUsed = false;
        state.m_CanvasGUIState.m_IsMouseUsed = 0;
        // The depth list links forward only, so its entries are collected to be walked in reverse.
        std::vector<const Entry*> backToFront;
        backToFront.reserve(static_cast<size_t>(m_DepthCount));
        for (const Entry* entry = m_DepthList; entry != nullptr; entry = entry->next)
            backToFront.push_back(entry);
        WindowBeginPass(state);
        bool windowsPainted = false;
        for (auto entry = backToFront.rbegin(); entry != backToFront.rend(); ++entry)
        {
            CallEntry(**entry, display);
            // Windows go over the behaviours of depth 1 and above, under those below 1.
            const auto successor = entry + 1;
            // Depths 0, 1 and 5 are drawn as 5, 1, windows, 0. With only -1 and 0 the windows
            // still follow the first one drawn, giving 0, windows, -1, which mirrors the input
            // order.
            if (!windowsPainted && (successor == backToFront.rend() || (*successor)->depth < 1))
            {
                PaintWindows(state);
                windowsPainted = true;
            }
        }
    }

    if (tabDirection != 0 && current.type != InputEventType::Used && m_DepthList != nullptr)
    {
        std::vector<ControlIDList*> lists;
        // A focused window walks its own controls only.
        if (GUIWindow* focused = GetFocusedWindow(state))
            lists.push_back(&focused->controlIDs);
        else
            for (Entry* entry = m_DepthList; entry != nullptr; entry = entry->next)
                if (entry->node->state->guiState != nullptr)
                    lists.push_back(static_cast<ControlIDList*>(entry->node->state->guiState));
        // This must come before finish, which saves the new focus for the display's next dispatch.
        state.SetKeyboardControl(NextKeyboardControl(lists.data(), lists.size(), tabDirection > 0));
    }

    m_MouseUsed = state.m_CanvasGUIState.m_IsMouseUsed != 0;
    // The script mouse-event dispatch must not also report a mouse the GUI took.
    if (m_MouseUsed)
        Scripting::QuarnEngine::SendMouseEventsProxy::SetMouseMoved();
    finish(true);
}

// Offers the event in ascending depth until something uses it. With depths 0, 1 and 5, the
// behaviour at 0 comes first, then the windows' begin pass, the behaviour at 1, the windows' end
// pass and the behaviour at 5.
void GUIManager::CallEntriesWithWindows(GUIState& state, int32_t display)
{
    InputEvent& current = state.GetCurrentEvent();
    bool windowsCalled = false;
    for (Entry* entry = m_DepthList; entry != nullptr; entry = entry->next)
    {
        // The windows get the event just before the first behaviour of depth 1 or more, else before the last.
        const bool windowsNow = !windowsCalled && (entry->depth >= 1 || entry->next == nullptr);
        if (windowsNow)
        {
            windowsCalled = true;
            WindowBeginPass(state);
            // A window took the event, so no further behaviour may see it, but the begun window
            // pass still has to be ended.
            if (current.type == InputEventType::Used)
            {
                WindowEndPass(state);
                return;
            }
        }
        const bool used = CallEntry(*entry, display);
        // The end pass comes before the early return so that a used event cannot leave the window
        // pass open.
        if (windowsNow)
            WindowEndPass(state);
        if (used)
            return;
    }
}
