#pragma once
// The texts of the Flurry module's events, keys, error ids and console lines (those it shares with the
// engine analytics back end are BackendTexts.h's).

namespace Ostrevan::Tracker::Flurry::FlurryTexts
{
inline constexpr const char* kMissingKey = "FlurryTracker: no API key set, the back end stays off";
inline constexpr const char* kValueKey = "value";
inline constexpr const char* kCurrencyKey = "currency";
inline constexpr const char* kAmountKey = "amount";
inline constexpr const char* kResourceItemKey = "item";
inline constexpr const char* kResourceGained = "ResourceGained";
inline constexpr const char* kResourceSpent = "ResourceSpent";
inline constexpr const char* kItemTypeKey = "itemType";
inline constexpr const char* kItemIdKey = "itemId";
inline constexpr const char* kCartTypeKey = "cartType";
inline constexpr const char* kBusinessEvent = "Purchase";
inline constexpr const char* kErrorId = "error";
inline constexpr const char* kCriticalErrorId = "critical";
inline constexpr const char* kEventEcho = "Flurry event: ";
inline constexpr const char* kTimedEventEcho = "Flurry timed event finished: ";
} // namespace Ostrevan::Tracker::Flurry::FlurryTexts
