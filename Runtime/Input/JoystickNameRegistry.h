#pragma once
// Gives each named input device a stable joystick index and lists the connected ones. Entries are
// never removed, so an index stays valid for its name for the whole run; a disconnected device
// keeps its place. A runtime static of the input module (RegisterInputStatics).
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class JoystickNameRegistry
{
public:
    explicit JoystickNameRegistry(MemLabelId label) : m_Entries(label) {}

    // The position of the first entry with exactly this name (case-sensitive). A name not listed
    // is appended as connected when `add` is set; otherwise -1. A null name is -1.
    int32_t GetOrAddIndex(const char* name, bool add);
    int32_t GetJoystickIndex(const char* name) { return GetOrAddIndex(name, true); }
    // Sets the flag of every entry with this name.
    void SetConnected(const char* name, bool connected);
    // One string per entry, in order: its name when connected, else empty (so positions hold).
    void GetNames(dynamic_array<core::string>& out) const;
    size_t GetCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        core::string name;
        bool connected = false;
    };
    dynamic_array<Entry> m_Entries;
};

JoystickNameRegistry& GetJoystickNameRegistry();

// The platform's game controllers own joystick numbers 1 to n, in the order of their list; the
// platform layer installs the query of their names (null: none).
using ControllerNamesQuery = void (*)(dynamic_array<core::string>& out);
void SetControllerNamesQuery(ControllerNamesQuery query);
// The engine's joystick names by position (joystick number minus 1): the controllers' names, then the
// registry's names at the positions past them.
void CollectJoystickNames(dynamic_array<core::string>& out);
