#pragma once
// TouchContactBridge: where a platform touch capture would hand its raw contact reports to the touch-gesture
// kit. ProcessContact normalises one report against the contact's down flag so that every contact gives a
// well-formed sequence (Began, any Moved, Ended) even when reports are missing or repeated; the records it
// makes wait in the queue for the capture to dispatch. No platform capture exists here, so the capture
// stays inactive unless a test sets captureState. The two events subscribe by compare-and-swap (any
// thread); everything else is for the main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <array>
#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

enum class ContactPhase : int32_t
{
    Cancelled = 0,
    Began = 1,
    Moved = 2,
    Ended = 3,
};

using ContactHandler = System::Action<ContactPhase, int32_t, QuarnEngine::Vector2>;
using ContactValueHandler = System::Action<ContactPhase, QuarnEngine::Vector2, float>;

class ContactRecord final : public System::Object
{
    SCRIPT_CLASS(ContactRecord, System::Object)

public:
    // Logs when logDispatch is on, then raises the bridge's ContactEvent when it has handlers.
    void Dispatch(int32_t contactId);
    // Logs when logDispatch is on, then raises the bridge's ContactValueEvent when it has handlers.
    void DispatchValue(float value);

    ContactPhase phase = ContactPhase::Cancelled;
    QuarnEngine::Vector2 position{};
};

class TouchContactBridge final : public System::Object
{
    SCRIPT_CLASS(TouchContactBridge, System::Object)

public:
    static constexpr int32_t kSlots = 8;
    static constexpr int32_t kCaptureActive = 1;

    static bool IsCaptureActive();
    SCRIPT_STATIC_EVENT_ON(ContactEvent, contactEvent, ContactHandler)
    SCRIPT_STATIC_EVENT_ON(ContactValueEvent, contactValueEvent, ContactValueHandler)

    // A new value restarts the capture; the same value does nothing.
    static bool get_captureOption1();
    static void set_captureOption1(bool value);
    static bool get_captureOption2();
    static void set_captureOption2(bool value);
    static bool get_captureOption3();
    static void set_captureOption3(bool value);
    static bool get_logContactInput();
    static void set_logContactInput(bool value);
    static bool get_logDispatch();
    static void set_logDispatch(bool value);

    // Slots 0 to 7; another slot raises IndexOutOfRangeException.
    static bool IsContactDown(int32_t slot);
    static bool IsPointerDown();
    static QuarnEngine::Vector2 GetContactPosition(int32_t slot);
    static QuarnEngine::Vector2 GetPointerPosition();
    static int32_t ActiveContactCount();
    static void RestartCapture();
    static void ResetCapture();
    static void ResetPointer();
    // One raw report of kind 0 to 3 (Cancelled, Began, Moved, Ended) against the contact's down flag,
    // which it updates; the records made replace eventQueue. Other kinds give one record of that kind.
    static void ProcessContact(bool& down, int32_t kind, QuarnEngine::Vector2 position,
                               QuarnEngine::Vector2 previousPosition);
    static Ref<System::Collections::Generic::List<ContactRecord>> get_eventQueue();
    // One log line: the prefix, the time, the separator, then the parts joined without separators.
    static void LogLine(Ref<System::Array<System::Object>> parts);

    static inline Ref<ContactHandler> contactEvent;
    static inline Ref<ContactValueHandler> contactValueEvent;
    // 1 while a capture is active; -1 while the class sets up, 0 once reset.
    static inline int32_t captureState = 0;

    // Test hooks standing in for the capture layer: the slot flags and positions it keeps.
    SCRIPT_HIDDEN static void SetContact(int32_t slot, bool down, QuarnEngine::Vector2 position);
    SCRIPT_HIDDEN static void SetPointer(bool down, QuarnEngine::Vector2 position);
    // The class as set up anew (options, flags, slots, queue; handlers dropped).
    SCRIPT_HIDDEN static void ResetForTests();

private:
    static void SetUp();
    static void SetOption(bool& option, bool value);

    static inline bool s_SetUp = false;
    static inline bool s_CaptureOption1 = false;
    static inline bool s_CaptureOption2 = false;
    static inline bool s_CaptureOption3 = true;
    static inline bool s_LogContactInput = false;
    static inline bool s_LogDispatch = false;
    static inline bool s_PointerDown = false;
    static inline QuarnEngine::Vector2 s_PointerPosition{};
    SCRIPT_HIDDEN static inline std::array<bool, kSlots> s_ContactDown{};
    SCRIPT_HIDDEN static inline std::array<QuarnEngine::Vector2, kSlots> s_ContactPositions{};
    static inline Ref<System::Collections::Generic::List<ContactRecord>> s_EventQueue;
};
} // namespace OstrevanPlugins

SCRIPT_ENUM(OstrevanPlugins::ContactPhase)
