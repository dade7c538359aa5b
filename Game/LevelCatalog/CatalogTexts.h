#pragma once
// The catalogue entries' fixed texts, kept in one place: the design slot keys (the same everywhere designs
// are saved) and the save slots' texts, the entries' number formats, the separator of their descriptions
// and their log lines.
#include <cstdint>

namespace Brenvik
{
namespace CatalogTexts
{
// The slots the player saves designs in, in the order HasAnyDesign looks at them.
constexpr const char* kDesignSlotKeys[] = {"slot-1", "slot-2", "slot-3", "slot-4", "slot-5", "slot-6", "slot-7"};
constexpr int32_t kDesignSlotCount = 7;
// The slot saved by the game on its own; never deleted, and saving it writes the save file at once.
constexpr const char* kAutomaticSlotKey = "automatic";
// A bridge save slot's key: the format with the slot's index, so slots 1 to 7 are the design slots above.
constexpr const char* kSlotKeyFormat = "slot-%d";
// Slot 0's key: its saves stay in memory until the save file is written for another reason.
constexpr const char* kUnsavedSlotKey = "slot-0";
// A slot's label: its number, and for a saved slot the separator and the save time.
constexpr const char* kSlotTimeSeparator = " - ";
// A save without a time: the warning names the slot's key between its two parts, and the label shows the
// fallback.
constexpr const char* kSlotTimeMissing = "Save slot \"";
constexpr const char* kSlotTimeMissingEnd = "\" holds a save without a time";
constexpr const char* kSlotTimeFallback = "--";
// A load that finds nothing to load (the slot's key is quoted).
constexpr const char* kSlotEmpty = "Save slot \"%s\" holds no save, so nothing is loaded";
constexpr const char* kSlotUnreadable = "Save slot \"%s\" holds a bridge that cannot be rebuilt, so nothing is loaded";

// A level entry's number (from its kind number) and a side entry's (from its side number).
constexpr const char* kLevelNumberFormat = "%02d";
constexpr const char* kSideNumberFormat = "%d";
// Between the number, the class name and the id in an entry's description.
constexpr const char* kDescriptionSeparator = " | ";

// Layout loading: the entry's id is quoted; the number is the real time since start-up in seconds.
constexpr const char* kLayoutAlreadyLoaded = "Level layout: \"%s\" already loaded";
constexpr const char* kLayoutLoading = "Level layout: %.3f s, loading \"%s\"";
constexpr const char* kLayoutLoaded = "Level layout: %.3f s, \"%s\" loaded";
constexpr const char* kLayoutNoBytes = "Level layout: %.3f s, no data for \"%s\"";
constexpr const char* kLayoutDecoding = "Level layout: %.3f s, decoding \"%s\"";
constexpr const char* kLayoutDecoded = "Level layout: %.3f s, \"%s\" decoded";
constexpr const char* kLayoutUndecodable = "Level layout: %.3f s, the data of \"%s\" does not decode";

// The group keys of the catalogue's second section (every other key is in section 0).
constexpr const char* kSectionOneKeys[] = {"bonus-east", "bonus-west", "bonus-summit"};
// A group's description: its number and its key.
constexpr const char* kGroupFormat = "Group %d: %s";
// The build stops at a level descriptor of another kind than 0 or 1 (the descriptor's id is quoted).
constexpr const char* kBadDescriptorKind = "level descriptor \"%s\": kind %d is neither 0 nor 1";

// The developer panel's buttons: paging through the groups, solving or clearing a whole group, and each
// entry's status (0 none, 1 solved, 2 second tier) whose click moves it on.
constexpr const char* kPanelPrevious = "<";
constexpr const char* kPanelNext = ">";
constexpr const char* kPanelSolveAll = "Solve all";
constexpr const char* kPanelClearAll = "Clear all";
constexpr const char* kPanelStatusNames[] = {"none", "solved", "second tier"};
} // namespace CatalogTexts
} // namespace Brenvik
