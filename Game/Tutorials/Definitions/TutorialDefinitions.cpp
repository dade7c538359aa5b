/*
 * Turns the flat list of table rows into blocks of steps keyed by level id. LoadDefinitions walks
 * the rows with two pieces of state, whether a block start is expected and which block is open,
 * and hands the rows of an open block to AddRow. AddRow logs the authoring warnings, then builds
 * one step whose conditions come from one of three readings of the condition text: a continue
 * label, a timeout or an event list. The step joins the block only after its text has been read.
 */
#include "Game/Tutorials/Definitions/TutorialDefinitions.h"

#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/Definitions/TutorialStep.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

namespace Brenvik
{
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace
{
// The two halves go around the row's description.
constexpr const char* kPopup2WithoutCondition[] = {"Tutorial row '", "': ShowPopup2 without a condition never closes"};
constexpr const char* kPopup1WithList = "Tutorial row '";
constexpr const char* kPopup34WithList = "Tutorial row '";
constexpr const char* kListOnContinueRow = "': on a continue popup the condition is one label, not a list";
constexpr const char* kDelayWithoutTimeout = "Tutorial: a Delay row without a timeout condition waits for nothing";
constexpr const char* kCheckNamesWithoutBoth = "Tutorial: a CheckNames row must wait for both True and False";
constexpr const char* kErrorPrefix = "Tutorial table, row ";

// Widens each byte to one UTF-16 unit, which is right for ASCII only; the command words passed
// here are ASCII.
std::u16string Utf16(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// The words a row is compared with, in UTF-16 once for every load.
struct RowWords
{
    std::u16string endMarker = Utf16(TutorialCommands::kEndMarker);
    // Entry n must be the word for entry n of kPopups in CommandOf, which pairs the two arrays by
    // index.
    std::u16string popups[4] = {Utf16(std::string(TutorialCommands::kShowPopupPrefix) + "1"),
                                Utf16(std::string(TutorialCommands::kShowPopupPrefix) + "2"),
                                Utf16(std::string(TutorialCommands::kShowPopupPrefix) + "3"),
                                Utf16(std::string(TutorialCommands::kShowPopupPrefix) + "4")};
    std::u16string delay = Utf16(TutorialCommands::kDelay);
    std::u16string checkNames = Utf16(TutorialCommands::kCheckNames);
    std::u16string timeoutMarker = Utf16(TutorialCommands::kTimeoutMarker);
    std::u16string listMarker = Utf16(TutorialCommands::kListMarker);
    std::u16string checkMarkerFirst = Utf16(TutorialCommands::kCheckMarkerFirst);
    std::u16string checkMarkerSecond = Utf16(TutorialCommands::kCheckMarkerSecond);
};

const RowWords& TheRowWords()
{
    static const RowWords s_Words;
    return s_Words;
}

// Null contains nothing. The match is case-sensitive and may lie anywhere in the text.
bool Contains(const Ref<System::String>& text, std::u16string_view marker)
{
    return text && text->View().find(marker) != std::u16string_view::npos;
}

bool Is(const Ref<System::String>& text, std::u16string_view word)
{
    return text && text->View() == word;
}

// What a row's command asks the loader to check, resolved once a row.
enum class RowCommand
{
    Other,
    Popup1,
    Popup2,
    Popup3,
    Popup4,
    Delay,
    CheckNames,
};

// The whole text has to match: "ShowPopup1" gives Popup1, while "ShowPopup5", "showpopup1" and a
// null command give Other.
RowCommand CommandOf(const Ref<System::String>& command)
{
    const RowWords& words = TheRowWords();
    if (!command)
        return RowCommand::Other;
    const std::u16string_view text = command->View();
    constexpr RowCommand kPopups[] = {RowCommand::Popup1, RowCommand::Popup2, RowCommand::Popup3, RowCommand::Popup4};
    for (size_t n = 0; n < std::size(kPopups); ++n)
        if (text == words.popups[n])
            return kPopups[n];
    if (text == words.delay)
        return RowCommand::Delay;
    if (text == words.checkNames)
        return RowCommand::CheckNames;
    return RowCommand::Other;
}

// A null text is joined as an empty one.
Ref<System::String> Joined(std::string_view a, const Ref<System::String>& text, std::string_view b)
{
    return System::String::FromUtf8(std::string(a) + (text ? text->ToUtf8() : std::string()) + std::string(b));
}

Ref<TutorialCondition> Condition(Ref<System::String> eventName, Ref<System::String> label, float seconds)
{
    Ref<TutorialCondition> condition = ScriptRuntime::New<TutorialCondition>();
    condition->EventName = eventName;
    condition->Label = label;
    condition->Seconds = seconds;
    return condition;
}

// The second ':'-separated piece as an invariant float (blanks around it allowed).
bool TimeoutSeconds(std::u16string_view text, float& seconds)
{
    // "Timeout:2.5" leaves "2.5" and so does "Timeout:2.5:x", because the piece stops at the next
    // colon; a text without a colon has no number.
    const size_t first = text.find(u':');
    if (first == std::u16string_view::npos)
        return false;
    std::u16string_view piece = text.substr(first + 1);
    piece = piece.substr(0, piece.find(u':'));
    std::string narrow;
    for (char16_t unit : piece)
    {
        // A unit above 0x7F cannot belong to the number, and narrowing it to a char could turn it
        // into a different character.
        if (unit > 0x7F)
            return false;
        narrow.push_back(static_cast<char>(unit));
    }
    const size_t begin = narrow.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const size_t end = narrow.find_last_not_of(" \t") + 1;
    const char* start = narrow.data() + begin;
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over here.
    if (*start == '+')
        ++start;
    const auto [rest, error] = std::from_chars(start, narrow.data() + end, seconds);
    // The number must fill the whole piece up to its trailing blanks: "2.5 " gives 2.5, while
    // "2.5s" stops at the s and is refused.
    return error == std::errc() && rest == narrow.data() + end;
}

// Label and Command must not be null here; rows read by GameTables hold at least the empty string
// in both.
void LogRowError(int32_t rowNumber, const Ref<TutorialRow>& row, std::string_view message)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8(std::string(kErrorPrefix) + std::to_string(rowNumber) + " (" +
                                                          row->Label->ToUtf8() + " " + row->Command->ToUtf8() +
                                                          "): " + std::string(message)));
}
} // namespace

void TutorialDefinitions::LogAuthoringWarning(Ref<System::String> text)
{
    if (QuarnEngine::Application::get_isEditor())
        QuarnEngine::Debug::Log(text);
    else
        QuarnEngine::Debug::LogWarning(text);
}

void TutorialDefinitions::LoadDefinitions(Ref<List<TutorialRow>> rows, Ref<Dictionary<System::String, TutorialBlock>> blocks,
                                          Ref<NamedFlagStore> store)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8(kLoadingText));
    // True between blocks, where a labelled row opens a tutorial; false from that row until the
    // end marker has been passed.
    bool expectingStart = true;
    // Null while the rows of a block that is left out are passed over.
    Ref<TutorialBlock> block;
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        Ref<TutorialRow> row = (*rows)[i];
        const int32_t rowNumber = i + 1;
        const bool endMarker = Is(row->Label, TheRowWords().endMarker);
        if (expectingStart)
        {
            // Between blocks, rows without a label and further end markers are skipped, so the end
            // marker cannot serve as a level id.
            if (System::String::IsNullOrEmpty(row->Label.Get()) || endMarker)
                continue;
            if (store && !store->HasFlag(row->Label))
                store->SetFlag(row->Label, false);
            expectingStart = false;
            if (blocks->ContainsKey(row->Label))
            {
                LogRowError(rowNumber, row, "a second tutorial of this id; the block is left out");
                // expectingStart is already false, so the rows up to this block's end marker are
                // passed over; otherwise its next labelled row would open a tutorial of its own.
                block = Ref<TutorialBlock>();
                continue;
            }
            block = ScriptRuntime::New<TutorialBlock>();
            blocks->Add(row->Label, block);
            // The row that carries the id is also the block's first step. The result can be
            // ignored, as AddRow has logged its error and the block goes on without that row.
            AddRow(row, block, rowNumber);
            continue;
        }
        // The end marker's row is added as a step too, before the state changes: rows labelled
        // "L1", "" and "End" make a block of three steps if all can be read.
        if (block)
            AddRow(row, block, rowNumber);
        // This runs for a left-out block as well, which therefore ends at its own end marker. No
        // other label closes a block.
        expectingStart = endMarker;
    }
}

bool TutorialDefinitions::AddRow(Ref<TutorialRow> row, Ref<TutorialBlock> block, int32_t rowNumber)
{
    const RowWords& words = TheRowWords();
    const RowCommand command = CommandOf(row->Command);
    const Ref<System::String>& condition = row->Condition;
    // Both flags look only at the text, whatever the command is, and are false for a null
    // condition.
    const bool timeout = Contains(condition, words.timeoutMarker);
    const bool list = Contains(condition, words.listMarker);
    if (command == RowCommand::Popup2 && System::String::IsNullOrEmpty(condition.Get()))
        LogAuthoringWarning(Joined(kPopup2WithoutCondition[0], row->Description, kPopup2WithoutCondition[1]));
    if (command == RowCommand::Popup1 && !timeout && list)
        LogAuthoringWarning(Joined(kPopup1WithList, row->Description, kListOnContinueRow));
    if ((command == RowCommand::Popup3 || command == RowCommand::Popup4) && !timeout && list)
        LogAuthoringWarning(Joined(kPopup34WithList, row->Description, kListOnContinueRow));
    if (command == RowCommand::Delay && !timeout)
        LogAuthoringWarning(System::String::FromUtf8(kDelayWithoutTimeout));
    if (command == RowCommand::CheckNames &&
        (!Contains(condition, words.checkMarkerFirst) || !Contains(condition, words.checkMarkerSecond)))
        LogAuthoringWarning(System::String::FromUtf8(kCheckNamesWithoutBoth));

    Ref<TutorialStep> step = ScriptRuntime::New<TutorialStep>();
    step->Row = row;
    // ShowPopup2 is not among these: its condition is read as a timeout or an event list, like
    // that of an ordinary command.
    const bool continueRow =
        command == RowCommand::Popup1 || command == RowCommand::Popup3 || command == RowCommand::Popup4;
    if (continueRow && !System::String::IsNullOrEmpty(condition.Get()))
    {
        // The text is taken whole as the label: "L3" on a ShowPopup1 row waits for Continue and
        // then goes to L3. An empty condition does not come here and leaves the step without
        // conditions.
        step->Conditions->Add(Condition(System::String::FromUtf8(TutorialCommands::kContinue), condition, 0.0f));
    }
    else if (timeout)
    {
        float seconds = 0.0f;
        if (!TimeoutSeconds(condition->View(), seconds))
        {
            LogRowError(rowNumber, row, "the timeout has no number of seconds; the row is left out");
            return false;
        }
        step->Conditions->Add(Condition(System::String::FromUtf8(TutorialCommands::kTimeout), System::String::Empty(), seconds));
    }
    else
    {
        // Only null is an error. An empty text goes on to ParseConditionList, which adds nothing,
        // and the step is still appended.
        if (!condition)
        {
            LogRowError(rowNumber, row, "no condition text; the row is left out");
            return false;
        }
        ParseConditionList(condition, step->Conditions);
    }
    // Appending comes last, so that the early returns above leave the block as it was.
    block->Steps->Add(step);
    return true;
}

// "A:L1, B" becomes "A:L1,B" and adds two conditions: event A with label L1, then event B with an
// empty label. Existing entries of the list are kept.
void TutorialDefinitions::ParseConditionList(Ref<System::String> text, Ref<List<TutorialCondition>> conditions)
{
    if (!text)
        ScriptRuntime::RaiseNew<System::NullReferenceException>("The condition text is null.");
    std::u16string compact;
    compact.reserve(static_cast<size_t>(text->GetLength()));
    // Spaces go inside names too, so "Door Open" becomes "DoorOpen"; tabs stay.
    for (char16_t unit : text->View())
        if (unit != u' ')
            compact.push_back(unit);
    // The loop below adds a condition before it tests for the end, so an empty text would
    // otherwise yield one with an empty name.
    if (compact.empty())
        return;
    std::u16string_view rest = compact;
    while (true)
    {
        const size_t comma = rest.find(u',');
        // Without a comma the position is npos and substr takes all that is left; the event name
        // below relies on the same when there is no colon.
        const std::u16string_view piece = rest.substr(0, comma);
        const size_t colon = piece.find(u':');
        std::u16string_view label;
        if (colon != std::u16string_view::npos)
        {
            label = piece.substr(colon + 1);
            // A further colon ends the label: "A:L1:x" gives L1.
            label = label.substr(0, label.find(u':'));
        }
        conditions->Add(Condition(System::String::New(piece.substr(0, colon)), System::String::New(label), 0.0f));
        if (comma == std::u16string_view::npos)
            return;
        rest.remove_prefix(comma + 1);
    }
}
} // namespace Brenvik
