/*
 * Turns the text notifications of the game-service plug-in into script events. Each notification
 * method picks its event in the shared Events struct and raises it with nothing, with the text
 * itself, or with records decoded from the text as JSON. Decode walks the array and hands each
 * dictionary to a lambda, which fills a record through small typed readers, so a missing or
 * wrongly typed member becomes a default value instead of stopping the list. The two list
 * notifications decode only while their event has a subscriber.
 */
#include "Libraries/Tracking/GameCenterPluginReceiver.h"

#include "Libraries/StandardScripts/Dispatch/PluginReceiverObject.h"
#include "Libraries/StandardScripts/Json/CompactJson.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace OstrevanTracking
{
namespace GameCenterPluginReceiverCpp
{
using JsonList = System::Collections::Generic::List<System::Object>;
using JsonDictionary = System::Collections::Generic::Dictionary<System::String, System::Object>;

// The subscriber lists behind the static events. Each field has the name of its event, because the
// accessor macro uses that name to reach the field; a null field means that nobody is subscribed.
struct Events
{
    Ref<GameCenterNotice> PlayerAuthenticated;
    Ref<GameCenterNotice> PlayerLoggedOut;
    Ref<GameCenterTextNotice> AuthenticationFailed;
    Ref<GameCenterTextNotice> AchievementReported;
    Ref<GameCenterTextNotice> AchievementReportFailed;
    Ref<GameCenterTextNotice> ScoreReported;
    Ref<GameCenterTextNotice> ScoreReportFailed;
    Ref<GameCenterAchievementsNotice> AchievementsLoaded;
    Ref<GameCenterTextNotice> AchievementsLoadFailed;
    Ref<GameCenterMetadataNotice> MetadataLoaded;
    Ref<GameCenterTextNotice> MetadataLoadFailed;
};

Events& Subscribers()
{
    // Built on the first call, so code that subscribes during static initialisation elsewhere
    // still finds it constructed.
    static Events s_Events;
    return s_Events;
}

// The dictionaries of a JSON array; anything else in it, or a text that is no array, is skipped.
template <class Record, class Fill>
Ref<System::Collections::Generic::List<Record>> Decode(const Ref<System::String>& json, Fill fill)
{
    auto records = ScriptRuntime::New<System::Collections::Generic::List<Record>>();
    // As gives null when the decoded value is not a list, and the loop tests items before Count,
    // so a text holding a single object ends in an empty list and not in a null one.
    Ref<JsonList> items = ScriptRuntime::As<JsonList>(Ostrevan::CompactJson::Deserialize(json));
    for (int32_t i = 0; items && i < items->Count(); ++i)
        if (Ref<JsonDictionary> item = ScriptRuntime::As<JsonDictionary>((*items)[i]))
        {
            // From [{...}, 5, {...}] two records come out, in the order of the array.
            Ref<Record> record = ScriptRuntime::New<Record>();
            fill(*record, item);
            records->Add(record);
        }
    return records;
}

// Looks a key up without raising: when it is absent, value stays null and the typed readers below
// turn that into their own default.
Ref<System::Object> Member(const Ref<JsonDictionary>& item, const char* name)
{
    Ref<System::Object> value;
    item->TryGetValue(System::String::FromUtf8(name), ScriptRuntime::Out(value));
    return value;
}

// A value of another type counts as missing: a number under the key gives null, not its digits as
// text.
Ref<System::String> TextMember(const Ref<JsonDictionary>& item, const char* name)
{
    return ScriptRuntime::As<System::String>(Member(item, name));
}

// Takes a number boxed as a double or as a 64-bit integer, because unboxing needs the exact type;
// without the second branch a 100 held as an integer would read as 0. A missing key or a quoted
// "50" gives 0.
float NumberMember(const Ref<JsonDictionary>& item, const char* name)
{
    Ref<System::Object> value = Member(item, name);
    if (ScriptRuntime::Is<double>(value))
        return static_cast<float>(ScriptRuntime::Unbox<double>(value.Get()));
    if (ScriptRuntime::Is<int64_t>(value))
        return static_cast<float>(ScriptRuntime::Unbox<int64_t>(value.Get()));
    return 0.0f;
}

// Only a boxed true counts; the number 1 or the text "true" reads as false.
bool FlagMember(const Ref<JsonDictionary>& item, const char* name)
{
    Ref<System::Object> value = Member(item, name);
    return ScriptRuntime::Is<bool>(value) && ScriptRuntime::Unbox<bool>(value.Get());
}

// Maps null to an empty string, so the ToString methods below also work on records whose
// identifier or title was missing.
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace GameCenterPluginReceiverCpp

using GameCenterPluginReceiverCpp::Subscribers;
using Ostrevan::PluginReceiverObject::Raise;

Ref<System::String> GameCenterAchievementRecord::ToString()
{
    // With identifier "first", a completed record at 100 reads "achievement first completed 100%",
    // and an open one at 40 reads "achievement first 40%".
    return System::String::FromUtf8("achievement " + GameCenterPluginReceiverCpp::Utf8(identifier) +
                                    (completed ? " completed " : " ") +
                                    ScriptRuntime::FormatSingleToUtf8(percentComplete, "") + "%");
}

Ref<System::String> GameCenterMetadataRecord::ToString()
{
    return System::String::FromUtf8("achievement " + GameCenterPluginReceiverCpp::Utf8(identifier) + " \"" +
                                    GameCenterPluginReceiverCpp::Utf8(title) + "\"");
}

// Every event's accessors: the first subscription makes the receiver object; both replace the list atomically.
#define QUARN_GAME_CENTER_RECEIVER_EVENT(Name)                                                                         \
    SCRIPT_STATIC_EVENT_DEFINED(GameCenterPluginReceiver, Name,                                                        \
                                Ostrevan::PluginReceiverObject::Subscribe<GameCenterPluginReceiver>,                   \
                                Ostrevan::AtomicCallbackList::Unsubscribe, Subscribers().Name)
// A further event needs a line here, a field of the same name in Events and a declaration in the
// class.
QUARN_GAME_CENTER_RECEIVER_EVENT(PlayerAuthenticated)
QUARN_GAME_CENTER_RECEIVER_EVENT(PlayerLoggedOut)
QUARN_GAME_CENTER_RECEIVER_EVENT(AuthenticationFailed)
QUARN_GAME_CENTER_RECEIVER_EVENT(AchievementReported)
QUARN_GAME_CENTER_RECEIVER_EVENT(AchievementReportFailed)
QUARN_GAME_CENTER_RECEIVER_EVENT(ScoreReported)
QUARN_GAME_CENTER_RECEIVER_EVENT(ScoreReportFailed)
QUARN_GAME_CENTER_RECEIVER_EVENT(AchievementsLoaded)
QUARN_GAME_CENTER_RECEIVER_EVENT(AchievementsLoadFailed)
QUARN_GAME_CENTER_RECEIVER_EVENT(MetadataLoaded)
QUARN_GAME_CENTER_RECEIVER_EVENT(MetadataLoadFailed)
#undef QUARN_GAME_CENTER_RECEIVER_EVENT

void GameCenterPluginReceiver::playerDidAuthenticate(Ref<System::String>)
{
    Raise(Subscribers().PlayerAuthenticated);
}

void GameCenterPluginReceiver::playerDidLogOut(Ref<System::String>)
{
    Raise(Subscribers().PlayerLoggedOut);
}

void GameCenterPluginReceiver::playerAuthenticationFailed(Ref<System::String> message)
{
    // Raise gets a raw pointer; the by-value parameter holds its reference until the subscribers
    // have returned.
    Raise(Subscribers().AuthenticationFailed, message.Get());
}

void GameCenterPluginReceiver::reportAchievementDidFinish(Ref<System::String> message)
{
    Raise(Subscribers().AchievementReported, message.Get());
}

void GameCenterPluginReceiver::reportAchievementDidFail(Ref<System::String> message)
{
    Raise(Subscribers().AchievementReportFailed, message.Get());
}

void GameCenterPluginReceiver::reportScoreDidFinish(Ref<System::String> message)
{
    Raise(Subscribers().ScoreReported, message.Get());
}

void GameCenterPluginReceiver::reportScoreDidFail(Ref<System::String> message)
{
    Raise(Subscribers().ScoreReportFailed, message.Get());
}

void GameCenterPluginReceiver::achievementsDidLoad(Ref<System::String> message)
{
    using namespace GameCenterPluginReceiverCpp;
    // Leaves before any parsing when nobody listens.
    if (!Subscribers().AchievementsLoaded.LoadAtomic())
        return;
    auto records =
        Decode<GameCenterAchievementRecord>(message,
                                            [](GameCenterAchievementRecord& record, const Ref<JsonDictionary>& item)
                                            {
                                                record.identifier = TextMember(item, "identifier");
                                                record.completed = FlagMember(item, "completed");
                                                record.percentComplete = NumberMember(item, "percentComplete");
                                            });
    // The subscribers share this one list object, so a change that one of them makes to it is seen
    // by those called later.
    Raise(Subscribers().AchievementsLoaded, records.Get());
}

void GameCenterPluginReceiver::loadAchievementsDidFail(Ref<System::String> message)
{
    Raise(Subscribers().AchievementsLoadFailed, message.Get());
}

void GameCenterPluginReceiver::achievementMetadataDidLoad(Ref<System::String> message)
{
    using namespace GameCenterPluginReceiverCpp;
    if (!Subscribers().MetadataLoaded.LoadAtomic())
        return;
    auto records =
        Decode<GameCenterMetadataRecord>(message,
                                         [](GameCenterMetadataRecord& record, const Ref<JsonDictionary>& item)
                                         {
                                             // An entry without a title still makes a record, with
                                             // a null title, which subscribers have to expect.
                                             record.identifier = TextMember(item, "identifier");
                                             record.title = TextMember(item, "title");
                                         });
    Raise(Subscribers().MetadataLoaded, records.Get());
}

void GameCenterPluginReceiver::retrieveAchievementsMetaDataDidFail(Ref<System::String> message)
{
    Raise(Subscribers().MetadataLoadFailed, message.Get());
}

void GameCenterPluginReceiver::EnsureReceiverObject()
{
    Ostrevan::PluginReceiverObject::Ensure<GameCenterPluginReceiver>(kGameCenterPluginReceiverObject);
}

void GameCenterPluginReceiver::ResetForTests()
{
    Ostrevan::PluginReceiverObject::Destroy<GameCenterPluginReceiver>();
    // Assigning an empty struct clears the fields one after another, not as one atomic step.
    Subscribers() = GameCenterPluginReceiverCpp::Events{};
}
} // namespace OstrevanTracking
