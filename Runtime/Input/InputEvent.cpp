/*
 * Manages the command name, the one heap block an event owns: duplicated on copy, handed over on
 * move, freed on replacement or destruction. Allocation and release both use the kMemInput label
 * and have to stay paired. The fields are listed by hand, so a new one must be added to both
 * constructors and to move assignment; copy assignment gets it through them.
 */
#include "Runtime/Input/InputEvent.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstring>
#include <utility>

namespace InputEventCpp
{
char* Duplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // One more byte for the terminator: "Copy" takes 5.
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemInput, size));
    std::memcpy(copy, text, size);
    return copy;
}
} // namespace InputEventCpp

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), displayIndex(other.displayIndex), identifier(other.identifier), flag(other.flag),
      commandName(InputEventCpp::Duplicate(other.commandName))
{
}

// Nulling the source's pointer keeps its destructor from freeing the block this event now owns.
InputEvent::InputEvent(InputEvent&& other) noexcept
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), displayIndex(other.displayIndex), identifier(other.identifier), flag(other.flag),
      commandName(std::exchange(other.commandName, nullptr))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    // The duplicate is made first; the move then frees the old name and takes over the new one.
    InputEvent copy(other);
    return *this = std::move(copy);
}

InputEvent& InputEvent::operator=(InputEvent&& other) noexcept
{
    // Without this test a self-move would free the name and then store the freed pointer again.
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    identifier = other.identifier;
    flag = other.flag;
    if (commandName != nullptr)
        QUARN_FREE(kMemInput, commandName);
    commandName = std::exchange(other.commandName, nullptr);
    return *this;
}

InputEvent::~InputEvent()
{
    if (commandName != nullptr)
        QUARN_FREE(kMemInput, commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Duplicating before freeing lets a caller pass this event's own command name.
    char* copy = InputEventCpp::Duplicate(name);
    if (commandName != nullptr)
        QUARN_FREE(kMemInput, commandName);
    commandName = copy;
}
