#pragma once
// One input event for the immediate-mode GUI: mouse, key and text events that the platform layer
// and the input manager queue (GUIEventManager) and the GUI reads in order. A 64-byte record that owns
// the command name of a command event: a copy duplicates it.
#include "Runtime/Math/Vector2f.h"

#include <cstdint>

enum class InputEventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
    MouseEnterWindow = 20,
    MouseLeaveWindow = 21,
};

struct InputEvent
{
    // An event for the display with every field cleared and the type Ignore, which the sender
    // then fills in.
    explicit InputEvent(int32_t display = 0) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent(InputEvent&& other) noexcept;
    InputEvent& operator=(const InputEvent& other);
    InputEvent& operator=(InputEvent&& other) noexcept;
    ~InputEvent();

    // Null when the event carries none.
    const char* GetCommandName() const { return commandName; }
    // Stores a copy (null clears it).
    void SetCommandName(const char* name);

    InputEventType type = InputEventType::Ignore;
    Vector2f mousePosition;  // screen pixels, origin at the top left
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;  // UTF-16 unit of a typed character, 0 for none
    int32_t keyCode = 0;
    int32_t displayIndex = 0;
    int32_t identifier = 0;  // lets a sender find its own event again in the queue
    bool flag = false;       // travels with the event; the GUI never reads it

private:
    char* commandName = nullptr; // owned, under the input label
};
static_assert(sizeof(InputEvent) == 64, "the GUI queue stores 64-byte event records");
