#pragma once
// RewardedVideoReceiver: where a native rewarded-video service's messages arrive, on a persistent game
// object of its own. HandleNativeCallback takes colon-separated payloads by message kind; the by-name
// message methods take JSON objects (CallbackJson). Each raises one of the receiver's seven events,
// without a test for subscribers, so a message for an event nobody subscribed to ends in a
// NullReferenceException, as do payloads that do not parse; malformed fields raise the class library's
// index and format errors. The engine logs what escapes. Messages on the main thread; events may be
// subscribed from any thread.
#include "Libraries/Diagnostics/Services/RewardedVideoBindings.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace OstrevanDiagnostics
{
class RewardedVideoReceiver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RewardedVideoReceiver, QuarnEngine::MonoBehaviour)

public:
    using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;

    SCRIPT_HIDDEN static constexpr const char* kObjectName = "RewardedVideoReceiver";
    SCRIPT_HIDDEN static constexpr const char* kCreateWarning = "Rewarded video: the receiver could not be created.";
    // The message kinds of HandleNativeCallback.
    SCRIPT_HIDDEN static constexpr const char* kNoticeKind = "notice";
    SCRIPT_HIDDEN static constexpr const char* kFinishedKind = "finished";
    SCRIPT_HIDDEN static constexpr const char* kAvailabilityKind = "availability";
    SCRIPT_HIDDEN static constexpr const char* kLoadedKind = "loaded";
    SCRIPT_HIDDEN static constexpr const char* kSignalKind = "signal";
    SCRIPT_HIDDEN static constexpr const char* kAffirmative = "yes";
    // The members of the JSON messages.
    SCRIPT_HIDDEN static constexpr const char* kPlacementKey = "placement";
    SCRIPT_HIDDEN static constexpr const char* kAvailableKey = "available";
    SCRIPT_HIDDEN static constexpr const char* kRewardKey = "reward";
    SCRIPT_HIDDEN static constexpr const char* kErrorKey = "error";
    SCRIPT_HIDDEN static constexpr const char* kFlagKey = "flag";
    SCRIPT_HIDDEN static constexpr const char* kCompletedKey = "completed";
    SCRIPT_HIDDEN static constexpr const char* kSecondsKey = "seconds";

    // The result the last finish message of HandleNativeCallback built.
    static inline Ref<AdResultEventArgs> lastResult;
    static inline Ref<VideoTextHandler> textNotice1;
    static inline Ref<VideoAvailabilityHandler> availabilityChanged;
    static inline Ref<VideoTextHandler> textNotice2;
    static inline Ref<VideoPairHandler> pairNotice1;
    static inline Ref<VideoPairHandler> pairNotice2;
    static inline Ref<VideoFinishedHandler> videoFinished;
    static inline Ref<VideoSignalHandler> emptySignal;
    SCRIPT_STATIC_EVENT_ON(textNotice1, textNotice1, VideoTextHandler)
    SCRIPT_STATIC_EVENT_ON(availabilityChanged, availabilityChanged, VideoAvailabilityHandler)
    SCRIPT_STATIC_EVENT_ON(textNotice2, textNotice2, VideoTextHandler)
    SCRIPT_STATIC_EVENT_ON(pairNotice1, pairNotice1, VideoPairHandler)
    SCRIPT_STATIC_EVENT_ON(pairNotice2, pairNotice2, VideoPairHandler)
    SCRIPT_STATIC_EVENT_ON(videoFinished, videoFinished, VideoFinishedHandler)
    SCRIPT_STATIC_EVENT_ON(emptySignal, emptySignal, VideoSignalHandler)

    // The receiver's object, kept across scene loads; the engine's refusal is logged as a warning.
    static void CreateReceiver();
    // Each kind that equals a message kind runs its branch; the finish payload is
    // "token:placement:watched:milliseconds", the availability payload "token:placement".
    static void HandleNativeCallback(Ref<System::String> kind, Ref<System::String> payload);

    void OnTextNotice1(Ref<System::String> payload);
    void OnAvailabilityChanged(Ref<System::String> payload);
    void OnInertMessage(Ref<System::String> payload) {}
    void OnTextNotice2(Ref<System::String> payload);
    void OnPairNotice1(Ref<System::String> payload);
    void OnPairNotice2(Ref<System::String> payload);
    void OnEmptySignal(Ref<System::String> payload);
    void OnVideoFinished(Ref<System::String> payload);

    static bool GetJsonBool(Ref<System::String> json, Ref<System::String> key);
    // The text form of the value under key read as true or false in any letter case, blanks around it
    // ignored; other text raises FormatException, a missing key KeyNotFoundException.
    static bool GetBool(Ref<ValueMap> values, Ref<System::String> key);
};
} // namespace OstrevanDiagnostics
