#pragma once
// The level editor's object kinds (EditorObjectKindId): the number an editor object and its catalogue
// entry carry, typed in the game's fields and calls. The set is open: a catalogue may name kinds the code
// gives no meaning, which pass through as their numbers; levels store a kind as one byte.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class EditorObjectKindId : int32_t
{
    None = -1, // an object without a kind
    Holder = 0,
    Walker = 1,       // overhead room and ground under its first part
    Carried = 2,      // ground under its first part
    BridgeAnchor = 3, // one free sample; the bridges' anchors
    Portal = 4,       // also what the building cursor snaps to in the pad mode
    PartsFirst = 5,   // placed by its parts
    PartsSecond = 6,  // placed by its parts
    Path = 7,         // a polyline route
    ReversePath = 8,  // a polyline route driven the other way (a rail)
    Standing = 9,     // square turn and a ground row
    StandingB = 10,
    Hanging = 11,
    StandingC = 12, // one handle
    Edge = 13,      // two handles
    Box = 15,       // a rectangle
    StandingD = 16,
    Block = 17,     // 2 by 2, solid
    Cell = 18,      // one cell, solid
    BackCell = 19,  // one cell, free in front of solid background
    BackBlock = 20, // 2 by 2, free in front of solid background
    ExtraHandle = 22,
    SecondExtraHandle = 23,
    StandingE = 24,
    LargeBlock = 25, // 3 by 6, solid
    BuriedLink = 98, // a point in terrain and a switch link; snapped to the grid when it starts
    New = 99,        // the kind an object has before it is given one
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::EditorObjectKindId)

namespace Brenvik::EditorObjectKinds
{
// The number a catalogue, a container or a saved record holds, and back.
constexpr int32_t ToNumber(EditorObjectKindId kind)
{
    return static_cast<int32_t>(kind);
}

constexpr EditorObjectKindId FromNumber(int32_t number)
{
    return static_cast<EditorObjectKindId>(number);
}
} // namespace Brenvik::EditorObjectKinds
