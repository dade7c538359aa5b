#pragma once
// The text of a key in the text service, as the menu labels show it. Main thread.
#include "Game/Localization/LocalizationService.h"

namespace Brenvik
{
namespace TranslatedText
{
// The key's text in the service; the key itself without a service; the empty text without a key.
inline Ref<System::String> Of(const Ref<LocalizationService>& texts, const Ref<System::String>& key)
{
    if (System::String::IsNullOrEmpty(key.Get()))
        return System::String::Empty();
    return texts ? texts->Localize(key) : key;
}
} // namespace TranslatedText
} // namespace Brenvik
