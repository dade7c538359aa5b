#pragma once
// The GUI manager: which behaviours receive OnGUI, in which order and how often. Once a frame
// (ProcessQueuedEvents, the PreUpdate step "IMGUISendQueuedEvents") every queued input event runs
// through the behaviours of its display, a layout pass and then the event itself; while the frame
// is rendered each display is repainted (RepaintDisplay, the player's per-display GUI hook). Behaviours
// with automatic layout are ordered by the GUI depth their layout pass leaves: input reaches the
// lowest depth first, the repaint draws the highest first.
//
// Threads: main thread.
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdint>

enum class GUIDispatchPass
{
    Input,
    Repaint,
};

// A display's keyboard focus between dispatches.
struct DisplayKeyboardState
{
    int32_t keyboardControl = 0;
    GUIWindowList* windows = nullptr;
    int32_t allowKeyboardFocus = 1;
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void AddGUIBehaviour(GUIBehaviourNode& node) { m_Behaviours.PushBack(node); }
    size_t GetBehaviourCount() const { return m_Behaviours.Count(); }

    // Every queued event but mouse moves, oldest first; used events leave the queue.
    void ProcessQueuedEvents();
    // The display's newest event as a repaint.
    void RepaintDisplay(int32_t display);
    // One event through the behaviours of its display; the event's type afterwards tells whether it
    // was used.
    void DispatchEvent(InputEvent& event, GUIDispatchPass pass);

    bool GetMouseUsed() const { return m_MouseUsed; }
    double GetLastInputTime(int32_t display) const { return m_LastInputTime[display]; }
    const DisplayKeyboardState& GetKeyboardState(int32_t display) const { return m_KeyboardStates[display]; }

private:
    struct Entry
    {
        int32_t depth = 0;
        GUIBehaviourNode* node = nullptr;
        int32_t instanceID = 0;
        Entry* next = nullptr;
    };

    void FreeDepthList();
    void AppendEntry(GUIBehaviourNode& node, int32_t instanceID, int32_t depth);
    void SortDepthList();
    // The entry's OnGUI (layout flag 1) unless its object is gone; whether it used the event.
    bool CallEntry(const Entry& entry, int32_t display);
    // The input walk from the front with the windows' turn among the behaviours; stops at the first
    // that uses the event.
    void CallEntriesWithWindows(GUIState& state, int32_t display);
    // The windows' end pass inside a clip pass of its own.
    static void PaintWindows(GUIState& state);

    GUIBehaviourList m_Behaviours;
    bool m_MouseUsed = false;
    MemoryPool m_EntryPool;
    Entry* m_DepthList = nullptr;
    int32_t m_DepthCount = 0;
    double m_LastInputTime[kGUIDisplayCount] = {};
    InputEvent m_LastDisplayEvent[kGUIDisplayCount];
    DisplayKeyboardState m_KeyboardStates[kGUIDisplayCount];
};

// Null while the module is not loaded.
GUIManager* GetGUIManager();
