#pragma once
// The fake SDK's script layer (GameAnalyticsModule.h says what is faked): its settings record and the
// static operations the tracker's GameAnalytics back end calls. Every operation is accepted at any time;
// before initialisation an event is logged as a warning and still recorded, as the SDK does. The record
// file is GameAnalytics/events.jsonl in the Documents folder (Application.persistentDataPath), set at
// the first call. Main thread.
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace GameAnalyticsSDK
{
using ScriptRuntime::Ref;

enum class GAErrorSeverity : int32_t
{
    Undefined = 0,
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Critical = 5,
};

enum class GAProgressionStatus : int32_t
{
    Undefined = 0,
    Start = 1,
    Complete = 2,
    Fail = 3,
};

enum class GAResourceFlowType : int32_t
{
    Undefined = 0,
    Source = 1,
    Sink = 2,
};

// The SDK's settings asset: the platforms it has keys for (keys by the same index) and whether engine
// log messages are submitted as errors by the SDK itself.
class Settings : public System::Object
{
    SCRIPT_CLASS(Settings, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<System::String>> Platforms;
    Ref<System::Collections::Generic::List<System::String>> GameKeys;
    Ref<System::Collections::Generic::List<System::String>> SecretKeys;
    bool SubmitErrors = true;
};

class GameAnalytics : public System::Object
{
    SCRIPT_CLASS(GameAnalytics, System::Object)

public:
    // Made with no platforms on first use; the data or a test replaces it.
    static Ref<Settings> get_SettingsGA();
    static void set_SettingsGA(Ref<Settings> value);

    // With the keys the settings hold for the running platform (its RuntimePlatform name); without
    // them, a warning and no initialisation.
    static void Initialize();
    static void InitializeWithGameKey(Ref<System::String> gameKey, Ref<System::String> gameSecret);
    static void NewDesignEvent(Ref<System::String> eventId);
    static void NewDesignEvent(Ref<System::String> eventId, float value);
    static void NewErrorEvent(GAErrorSeverity severity, Ref<System::String> message);
    static void NewBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                 Ref<System::String> itemId, Ref<System::String> cartType);
    static void NewBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                 Ref<System::String> itemId, Ref<System::String> cartType, Ref<System::String> receipt);
    static void NewResourceEvent(GAResourceFlowType flowType, Ref<System::String> currency, float amount,
                                 Ref<System::String> itemType, Ref<System::String> itemId);
    // Null parts are left out.
    static void NewProgressionEvent(GAProgressionStatus status, Ref<System::String> progression01,
                                    Ref<System::String> progression02, Ref<System::String> progression03);
    static void NewProgressionEvent(GAProgressionStatus status, Ref<System::String> progression01,
                                    Ref<System::String> progression02, Ref<System::String> progression03,
                                    int32_t score);
    static void SetEnabledManualSessionHandling(bool enabled);
    static void EndSession();
    static bool get_IsInitialized();

    // For tests: no settings, nothing recorded, no file (set again at the next call).
    SCRIPT_HIDDEN static void ResetForTests();

private:
    static inline Ref<Settings> settings;
};
} // namespace GameAnalyticsSDK

SCRIPT_ENUM(GameAnalyticsSDK::GAErrorSeverity)
SCRIPT_ENUM(GameAnalyticsSDK::GAProgressionStatus)
SCRIPT_ENUM(GameAnalyticsSDK::GAResourceFlowType)
