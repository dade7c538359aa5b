#include "StandIns/UIKit/Pasteboard.h"

namespace PasteboardCpp
{
core::string s_Text(kMemUtility);
} // namespace PasteboardCpp

const core::string& GetPasteboardText()
{
    return PasteboardCpp::s_Text;
}

void SetPasteboardText(const core::string& text)
{
    // A copy of the characters, even of a text that refers to someone else's.
    PasteboardCpp::s_Text.assign(text.c_str(), text.size());
}
