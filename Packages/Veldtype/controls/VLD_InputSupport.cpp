#include "Packages/Veldtype/controls/VLD_InputSupport.h"

#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Veldtype
{
using ScriptRuntime::Ref;

namespace
{
// The pattern's separators: before the area code, after it, before the last four digits. S3 is the
// second with its space already typed.
constexpr std::u16string_view kPhoneOpen = u"(";
constexpr std::u16string_view kPhoneAreaEnd = u") ";
constexpr std::u16string_view kPhoneAreaEndSpace = u" ";
constexpr std::u16string_view kPhoneLineStart = u"-";
constexpr int32_t kPhoneFullLength = 14;

void LogSupportNote(const char* what, QuarnEngine::Object* context)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8(what), Ref<QuarnEngine::Object>(context));
}
} // namespace

void VLD_ScrollbarSelectionTracker::OnPointerClick(Ref<QuarnEngine::UI::PointerEventData>)
{
    LogSupportNote("Scrollbar clicked.", this);
}

void VLD_ScrollbarSelectionTracker::OnSelect(Ref<QuarnEngine::UI::BaseEventData>)
{
    LogSupportNote("Scrollbar selected.", this);
    isSelected = true;
}

void VLD_ScrollbarSelectionTracker::OnDeselect(Ref<QuarnEngine::UI::BaseEventData>)
{
    LogSupportNote("Scrollbar deselected.", this);
    isSelected = false;
}

char16_t VLD_PhoneNumberValidator::Validate(Ref<System::String>& text, int32_t& pos, char16_t ch)
{
    LogSupportNote("Phone number validator called.", this);
    std::u16string t = text.IsNull() ? std::u16string() : std::u16string(text->View());
    const int32_t n = static_cast<int32_t>(t.size());
    const std::u16string c(1, ch);
    struct Row
    {
        std::u16string_view before;
        std::u16string_view after;
        int32_t position;
    };
    // By the length on entry: what goes before and after the character, and where the caret ends.
    static constexpr Row kRows[kPhoneFullLength] = {
        {kPhoneOpen, {}, 2},         {{}, {}, 2}, {{}, {}, 3}, {{}, kPhoneAreaEnd, 6}, {kPhoneAreaEnd, {}, 7},
        {kPhoneAreaEndSpace, {}, 7}, {{}, {}, 7}, {{}, {}, 8}, {{}, kPhoneLineStart, 10},
        {kPhoneLineStart, {}, 11},   {{}, {}, 11}, {{}, {}, 12}, {{}, {}, 13}, {{}, {}, 14},
    };
    if (n >= kPhoneFullLength)
    {
        pos = kPhoneFullLength;
        return ch;
    }
    const Row& row = kRows[n];
    t.append(row.before);
    t.append(c);
    t.append(row.after);
    text = System::String::New(t);
    pos = row.position;
    return ch;
}
} // namespace Veldtype
