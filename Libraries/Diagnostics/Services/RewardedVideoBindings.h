#pragma once
// The rewarded-video service as the game's video placement calls it: seven events it subscribes to,
// the finished video's result record, and seventeen operations. No such service exists on this
// platform, so every operation returns at once (queries answer false or the empty text) and the
// bindings raise no event; RewardedVideoReceiver raises the same kinds of events from a native
// service's messages. Events may be subscribed from any thread (compare-and-swap).
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/EventArgs.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

// How a finished video ended: the service's flag, whether it was watched to the end, and its time in
// seconds. The tracker's advertising providers read it.
class AdResultEventArgs final : public System::EventArgs
{
    SCRIPT_CLASS(AdResultEventArgs, System::EventArgs)

public:
    bool get_Flag() { return flag; }
    void set_Flag(bool value) { flag = value; }
    bool get_Completed() { return completed; }
    void set_Completed(bool value) { completed = value; }
    double get_Seconds() { return seconds; }
    void set_Seconds(double value) { seconds = value; }

    bool flag = false;
    bool completed = false;
    double seconds = 0.0;
};

using VideoTextHandler = System::Action<System::String*>;
using VideoFinishedHandler = System::Action<System::String*, AdResultEventArgs*>;
using VideoAvailabilityHandler = System::Action<System::String*, bool>;
using VideoSignalHandler = System::Action<>;
using VideoPairHandler = System::Action<System::String*, System::String*>;

class RewardedVideoBindings final : public System::Object
{
    SCRIPT_CLASS(RewardedVideoBindings, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kDescriptor = "Rewarded video: no service on this platform";

    static inline Ref<VideoTextHandler> textNotice1;
    static inline Ref<VideoFinishedHandler> videoFinished;
    static inline Ref<VideoAvailabilityHandler> availabilityChanged;
    static inline Ref<VideoSignalHandler> emptySignal;
    static inline Ref<VideoTextHandler> textNotice2;
    static inline Ref<VideoPairHandler> pairNotice1;
    static inline Ref<VideoPairHandler> pairNotice2;
    SCRIPT_STATIC_EVENT_ON(textNotice1, textNotice1, VideoTextHandler)
    SCRIPT_STATIC_EVENT_ON(videoFinished, videoFinished, VideoFinishedHandler)
    SCRIPT_STATIC_EVENT_ON(availabilityChanged, availabilityChanged, VideoAvailabilityHandler)
    SCRIPT_STATIC_EVENT_ON(emptySignal, emptySignal, VideoSignalHandler)
    SCRIPT_STATIC_EVENT_ON(textNotice2, textNotice2, VideoTextHandler)
    SCRIPT_STATIC_EVENT_ON(pairNotice1, pairNotice1, VideoPairHandler)
    SCRIPT_STATIC_EVENT_ON(pairNotice2, pairNotice2, VideoPairHandler)

    void Ctor() {}
    static Ref<System::String> GetDescriptor();

    // The service's operations, all inert here.
    static void Prepare() {}
    static void Initialize(Ref<System::String> applicationKey) {}
    static void SetUserId(Ref<System::String> userId) {}
    static void SetDebugLogging(bool enabled) {}
    static bool IsInitialized() { return false; }
    static void LoadVideo(Ref<System::String> placement) {}
    static bool IsVideoAvailable(Ref<System::String> placement) { return false; }
    static void ShowVideo(Ref<System::String> placement) {}
    static void SetTestMode(bool enabled) {}
    static void ClearCache() {}
    static bool IsShowing() { return false; }
    static void SetConsent(bool granted) {}
    static void SetMuted(bool muted) {}
    static void SetOrientation(int32_t orientation) {}
    static Ref<System::String> GetServiceVersion();
    static void ResumeService() {}
    static void PauseService() {}
};
} // namespace OstrevanDiagnostics
