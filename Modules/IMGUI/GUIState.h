#pragma once
// The immediate-mode GUI's state: one GUIState per display (0 to 7) and one GUISharedState for all
// of them, the stack of displays being dispatched, control-id allocation with the keyboard-focus walk
// of Tab and Shift+Tab, mouse capture (the hot control) and the event types script code reads.
// The script API always works on GetGUIState(): the state of the display on top of the stack.
//
// Threads: main thread; the states and the display stack are globals without locks.
#include "Modules/IMGUI/GUIClip.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kGUIDisplayCount = 8;

// How a control takes keyboard focus (the script FocusType): Keyboard and the values above Passive
// take part in the Tab walk.
enum class GUIFocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

enum class KeyboardWalkState : int32_t
{
    Searching = 1,
    KeyboardControlMet = 2,
    SuccessorMet = 3,
};

struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t id = 0;
    bool focusable = false;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

// The ids one OnGUI owner (a behaviour or a window) asked for, in the order first asked, and what
// the last key-down walk met.
struct ControlIDList
{
    ControlIDList() : entries(kMemInput) {}
    // Back to the start of a pass; the entries stay to be reused.
    void Reset();

    KeyboardWalkState state = KeyboardWalkState::Searching;
    int32_t first = -1;
    int32_t last = -1;
    int32_t previous = -1;
    int32_t next = -1;
    bool hasKeyboardControl = false;
    dynamic_array<ControlIDEntry> entries;
    size_t mark = 0;
};

struct GUISharedState
{
    uint32_t m_NextControlID = 1; // only ever incremented
    int32_t m_HotControl = 0;     // holds mouse capture; 0 none
    bool m_HoverAllowed = true;
    bool m_ScriptsReloading = false;
};

struct CanvasGUIState
{
    GUIClipState m_GUIClipState;
    int32_t m_IsMouseUsed = 0;
};

struct GUIWindowList;

class GUIState
{
public:
    explicit GUIState(int32_t display);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Start and end of one OnGUI call of the owner of the list.
    void EnterOnGUI(ControlIDList* idList);
    void LeaveOnGUI();

    // The next control id; -1 during a used event. Outside OnGUI the ids just count up.
    int32_t GetControlID(int32_t hint, GUIFocusType focus, const Rectf& rect, bool withRect);
    int32_t GetControlID(int32_t hint, GUIFocusType focus) { return GetControlID(hint, focus, Rectf(), false); }

    // Runs the script's capture callback ("RemoveCapture" for 0, else "TakeCapture"), then stores id.
    void SetHotControl(int32_t id);
    int32_t GetHotControl() const { return m_SharedState->m_HotControl; }
    // -1 stores 0.
    void SetKeyboardControl(int32_t id) { m_KeyboardControl = id == -1 ? 0 : id; }
    // Calls the script's "MarkGUIChanged" when the flag changes value.
    void SetChanged(bool changed);

    // The event type script code reads, and the type a control reads for itself.
    InputEventType FilteredEventType() const;
    InputEventType GetTypeForControl(int32_t controlID) const;

    // The event becomes current; the state owns it only when it made it itself.
    void SetCurrentEvent(InputEvent* event);
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    const InputEvent& GetCurrentEvent() const { return *m_CurrentEvent; }

    // Replaces the mouse tooltip with a copy of the UTF-16 text (null clears it).
    void SetMouseTooltip(const char16_t* text, size_t length);
    void SetKeyboardTooltip(const char16_t* text, size_t length);
    const char16_t* GetMouseTooltip() const { return m_MouseTooltip; }
    const char16_t* GetKeyboardTooltip() const { return m_KeyboardTooltip; }

    int32_t m_KeyboardControl = 0;
    GUIWindowList* m_Windows = nullptr;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_BackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_ContentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    int32_t m_AllowKeyboardFocus = 1;
    ControlIDList* m_ControlIDs = nullptr;
    CanvasGUIState m_CanvasGUIState;
    GUISharedState* m_SharedState = nullptr;
    int32_t m_OnGUIDepth = 0;
    float m_PixelsPerPoint = 1.0f;
    int32_t m_DisplayIndex = 0;

private:
    void FreeTooltips();

    char16_t* m_MouseTooltip = nullptr;
    char16_t* m_KeyboardTooltip = nullptr;
    InputEvent* m_CurrentEvent = nullptr;
    bool m_OwnsEvent = false;
};

// The states of displays 0 to 7 and the shared state; made when the module loads, destroyed when it
// unloads (without states GetGUIState fails).
void CreateGUIStates();
void DestroyGUIStates();
bool HaveGUIStates();
// The state of the display on top of the display stack, or of display 0 when the stack is empty.
GUIState& GetGUIState();
// Null out of range or without states.
GUIState* GetGUIStateOfDisplay(int32_t display);
GUISharedState& GetGUISharedState();
void PushGUIDisplay(int32_t display);
void PopGUIDisplay();
int32_t GetCurrentGUIDisplayIndex();

// The script-side callbacks of the hot-control and changed setters; null until the GUI's script
// class table resolves them (the module installs them).
struct GUIStateCallbacks
{
    void (*takeCapture)() = nullptr;
    void (*removeCapture)() = nullptr;
    void (*markGUIChanged)() = nullptr;
};
void SetGUIStateCallbacks(const GUIStateCallbacks& callbacks);
const GUIStateCallbacks& GetGUIStateCallbacks();

// The keyboard control Tab (forward) or Shift+Tab leads to, over the owners' id lists in
// front-to-back order; 0 when no list met a focusable control.
int32_t NextKeyboardControl(ControlIDList* const* lists, size_t count, bool forward);
