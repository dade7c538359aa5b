#include "StandIns/GameAnalytics/GameAnalytics.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/GameAnalytics/GameAnalyticsRecord.h"

#include <string>
#include <vector>

namespace GameAnalyticsSDK
{
namespace GameAnalyticsCpp
{
using Fields = std::vector<GameAnalyticsField>;

// The record file is set on first use: the Documents folder is known once the player runs.
GameAnalyticsRecord& Record()
{
    GameAnalyticsRecord& record = GameAnalyticsRecord::Get();
    if (record.File().empty())
    {
        Ref<System::String> documents = QuarnEngine::Application::get_persistentDataPath();
        if (!System::String::IsNullOrEmpty(documents.Get()))
            record.SetFile(documents->ToUtf8() + "/GameAnalytics/events.jsonl");
    }
    return record;
}

void Warn(const std::string& text)
{
    QuarnEngine::Debug::LogWarning(Ref<System::Object>(System::String::FromUtf8("GameAnalytics: " + text).Get()));
}

// After a call was recorded: the first failure to keep it in the file, said once.
void WarnOfFileTrouble(GameAnalyticsRecord& record)
{
    if (record.TakeMissingFile())
        Warn("there is no Documents folder; the record is kept in memory only");
    else if (record.TakeWriteFailure())
        Warn("the record file " + record.File() + " could not be written");
}

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

// Every event goes through here: warned about before initialisation, and recorded either way.
void Event(const char* kind, Fields fields)
{
    GameAnalyticsRecord& record = Record();
    if (!record.IsInitialized())
        Warn(std::string("the SDK is not initialised; the ") + kind + " event is recorded without a session");
    record.Event(kind, std::move(fields));
    WarnOfFileTrouble(record);
}

void AddPart(Fields& fields, const char* name, const Ref<System::String>& part)
{
    if (!part.IsNull())
        fields.push_back(TextField(name, part->ToUtf8()));
}

Fields ProgressionFields(GAProgressionStatus status, const Ref<System::String>& progression01,
                         const Ref<System::String>& progression02, const Ref<System::String>& progression03)
{
    Fields fields = {IntegerField("status", static_cast<int32_t>(status))};
    AddPart(fields, "progression01", progression01);
    AddPart(fields, "progression02", progression02);
    AddPart(fields, "progression03", progression03);
    return fields;
}

void Initialized(const char* source, const Ref<System::String>& gameKey, const Ref<System::String>& secret)
{
    GameAnalyticsRecord& record = Record();
    // The secret stays out of the record file: only whether one was given.
    record.Initialize({TextField("source", source), TextField("gameKey", Utf8(gameKey)),
                       FlagField("secretKeyGiven", !System::String::IsNullOrEmpty(secret.Get()))});
    WarnOfFileTrouble(record);
}
} // namespace GameAnalyticsCpp

using GameAnalyticsCpp::Fields;

void Settings::Ctor()
{
    Platforms = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    GameKeys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    SecretKeys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

Ref<Settings> GameAnalytics::get_SettingsGA()
{
    if (settings.IsNull())
        settings = ScriptRuntime::New<Settings>();
    return settings;
}

void GameAnalytics::set_SettingsGA(Ref<Settings> value)
{
    settings = value;
}

void GameAnalytics::Initialize()
{
    Ref<Settings> current = get_SettingsGA();
    Ref<System::String> platform = ScriptRuntime::Box(QuarnEngine::Application::get_platform())->ToString();
    for (int32_t i = 0; i < current->Platforms->Count(); ++i)
    {
        if (!System::String::Equals((*current->Platforms)[i].Get(), platform.Get()))
            continue;
        if (i >= current->GameKeys->Count() || i >= current->SecretKeys->Count())
            break;
        GameAnalyticsCpp::Initialized("settings", (*current->GameKeys)[i], (*current->SecretKeys)[i]);
        return;
    }
    GameAnalyticsCpp::Warn("the settings hold no keys for the platform " + platform->ToUtf8() + "; not initialised");
}

void GameAnalytics::InitializeWithGameKey(Ref<System::String> gameKey, Ref<System::String> gameSecret)
{
    GameAnalyticsCpp::Initialized("keys", gameKey, gameSecret);
}

void GameAnalytics::NewDesignEvent(Ref<System::String> eventId)
{
    GameAnalyticsCpp::Event("design", {TextField("eventId", GameAnalyticsCpp::Utf8(eventId))});
}

void GameAnalytics::NewDesignEvent(Ref<System::String> eventId, float value)
{
    GameAnalyticsCpp::Event("design", {TextField("eventId", GameAnalyticsCpp::Utf8(eventId)), NumberField("value", value)});
}

void GameAnalytics::NewErrorEvent(GAErrorSeverity severity, Ref<System::String> message)
{
    GameAnalyticsCpp::Event("error", {IntegerField("severity", static_cast<int32_t>(severity)),
                                      TextField("message", GameAnalyticsCpp::Utf8(message))});
}

void GameAnalytics::NewBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                     Ref<System::String> itemId, Ref<System::String> cartType)
{
    NewBusinessEvent(currency, amount, itemType, itemId, cartType, Ref<System::String>());
}

void GameAnalytics::NewBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                     Ref<System::String> itemId, Ref<System::String> cartType, Ref<System::String> receipt)
{
    Fields fields = {TextField("currency", GameAnalyticsCpp::Utf8(currency)), IntegerField("amount", amount),
                     TextField("itemType", GameAnalyticsCpp::Utf8(itemType)),
                     TextField("itemId", GameAnalyticsCpp::Utf8(itemId)),
                     TextField("cartType", GameAnalyticsCpp::Utf8(cartType))};
    GameAnalyticsCpp::AddPart(fields, "receipt", receipt);
    GameAnalyticsCpp::Event("business", std::move(fields));
}

void GameAnalytics::NewResourceEvent(GAResourceFlowType flowType, Ref<System::String> currency, float amount,
                                     Ref<System::String> itemType, Ref<System::String> itemId)
{
    GameAnalyticsCpp::Event("resource", {IntegerField("flowType", static_cast<int32_t>(flowType)),
                                         TextField("currency", GameAnalyticsCpp::Utf8(currency)),
                                         NumberField("amount", amount),
                                         TextField("itemType", GameAnalyticsCpp::Utf8(itemType)),
                                         TextField("itemId", GameAnalyticsCpp::Utf8(itemId))});
}

void GameAnalytics::NewProgressionEvent(GAProgressionStatus status, Ref<System::String> progression01,
                                        Ref<System::String> progression02, Ref<System::String> progression03)
{
    Fields fields = GameAnalyticsCpp::ProgressionFields(status, progression01, progression02, progression03);
    GameAnalyticsCpp::Event("progression", std::move(fields));
}

void GameAnalytics::NewProgressionEvent(GAProgressionStatus status, Ref<System::String> progression01,
                                        Ref<System::String> progression02, Ref<System::String> progression03,
                                        int32_t score)
{
    Fields fields = GameAnalyticsCpp::ProgressionFields(status, progression01, progression02, progression03);
    fields.push_back(IntegerField("score", score));
    GameAnalyticsCpp::Event("progression", std::move(fields));
}

void GameAnalytics::SetEnabledManualSessionHandling(bool enabled)
{
    GameAnalyticsCpp::Record().SetManualSessionHandling(enabled);
}

void GameAnalytics::EndSession()
{
    GameAnalyticsCpp::Record().EndSession();
}

bool GameAnalytics::get_IsInitialized()
{
    return GameAnalyticsRecord::Get().IsInitialized();
}

void GameAnalytics::ResetForTests()
{
    settings = Ref<Settings>();
    GameAnalyticsRecord::Get().Reset();
}
} // namespace GameAnalyticsSDK
