#include "Game/Localization/LocalizationService.h"

namespace Brenvik
{
namespace LocalizationServiceDetail
{
int32_t IndexOf(const Ref<System::Collections::Generic::List<System::String>>& keys, const Ref<System::String>& key)
{
    for (int32_t i = 0; i < keys->Count(); ++i)
        if (System::String::Equals((*keys)[i].Get(), key.Get()))
            return i;
    return -1;
}
} // namespace LocalizationServiceDetail

void LocalizationService::Ctor()
{
    keys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    texts = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::String> LocalizationService::Localize(Ref<System::String> key)
{
    if (key.IsNull())
        return System::String::Empty();
    const int32_t at = LocalizationServiceDetail::IndexOf(keys, key);
    if (at < 0 || at >= texts->Count() || (*texts)[at].IsNull())
        return key;
    return (*texts)[at];
}
} // namespace Brenvik
