#pragma once
// The key-code space of the input manager: codes 0..669 with fixed lower-case names (583 named,
// the rest empty), mouse buttons 0..6 at 323..329, joystick buttons from 330 (20 per joystick row,
// row 0 meaning any joystick). Settings name keys; run-time code uses the codes.
//
// The name table exists from BuildKeyNameMap (the input manager's class registration) to
// CleanupKeyNameMap (shutdown) and does not change in between.
// Threads: built and destroyed on the main thread; read from the main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

constexpr int32_t kKeyCodeCount = 670;
constexpr int32_t kMouseButtonKeyCode = 323;    // "mouse 0"
constexpr int32_t kMouseButtonKeyCount = 7;
constexpr int32_t kJoystickButtonsPerRow = 20;
constexpr int32_t kJoystickRowCount = 17;       // row 0: any joystick; rows 1..16: one joystick

// Builds the table and the name look-up under the resource label; a second call does nothing.
void BuildKeyNameMap();
void CleanupKeyNameMap();

// 0 for the empty name, an unknown name (names are case-sensitive) or before the table is built.
int32_t StringToKey(const char* name);
// The table's name for 0..669 (empty for unnamed codes); empty for any other code.
core::string KeyToString(int32_t code);
// The key of a joystick button: row 0..16, button 0..19; 0 otherwise.
int32_t GetJoystickButtonKey(int32_t row, int32_t button);
