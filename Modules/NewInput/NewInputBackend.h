#pragma once
// The engine side of the experimental input system's event stream: devices registered with JSON
// descriptions (and optional command and polling callbacks) get 16-bit ids; byte-encoded events queued
// from any thread get 32-bit ids, main-thread ones in a growing buffer (past 1 MiB the oldest go, with
// one warning a run: nothing in this player consumes them), other threads' in a lock-free ring;
// oversized state events are split into delta events; devices that ask are polled at 60 Hz on a thread
// of its own. ReadEvents drains both. Threads: queueing from any thread; registration and removal from
// any thread under an exclusive lock; ReadEvents and the buffer's accessors on the main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Four characters packed with the first in the most significant byte.
constexpr uint32_t InputFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

namespace InputEventType
{
constexpr uint32_t kState = InputFourCC('S', 'T', 'A', 'T');
constexpr uint32_t kDelta = InputFourCC('D', 'L', 'T', 'A');
constexpr uint32_t kDeviceRemoved = InputFourCC('D', 'R', 'E', 'M');
constexpr uint32_t kText = InputFourCC('T', 'E', 'X', 'T');
} // namespace InputEventType

// The event layout, little-endian, as offsets into the event's bytes.
namespace InputEventLayout
{
constexpr size_t kTypeOffset = 0;
constexpr size_t kSizeOffset = 4;
constexpr size_t kDeviceIdOffset = 6;
constexpr size_t kTimeOffset = 8;
constexpr size_t kEventIdOffset = 16;
constexpr size_t kHeaderSize = 20;
// Text events: the character code after the header.
constexpr size_t kTextCharacterOffset = 20;
constexpr size_t kTextEventSize = 24;
// State events: the format code, then the state.
constexpr size_t kStateFormatOffset = 20;
constexpr size_t kStateDataOffset = 24;
// Delta events: the format code, the state offset, then the chunk.
constexpr size_t kDeltaStateOffsetOffset = 24;
constexpr size_t kDeltaDataOffset = 28;
// The largest event stored whole; larger state events travel as delta chunks of this many bytes.
constexpr size_t kMaxEventSize = 1024;
constexpr size_t kMaxDeltaChunk = kMaxEventSize - kDeltaDataOffset;
} // namespace InputEventLayout

// What a registered device answers; the back end calls Poll on its polling thread. A device that only
// takes commands keeps the base's Poll and WantsPolling, so it is never polled.
class InputDeviceCallbacks
{
public:
    virtual int64_t ExecuteCommand(uint32_t command, void* buffer, int32_t size) = 0;
    virtual void Poll() {}
    virtual bool WantsPolling() { return false; }
    virtual ~InputDeviceCallbacks() = default;
};

class NewInputBackend
{
public:
    static constexpr uint32_t kRingSize = 8192;
    static constexpr uint32_t kInitialMainThreadBufferSize = 8192;
    static constexpr uint32_t kMainThreadBufferGrowth = 1024;
    // The main-thread buffer's bound while nothing drains it.
    static constexpr uint32_t kMaxMainThreadBufferBytes = 1024 * 1024;
    static constexpr uint32_t kMaxRegistrations = 65535;
    static constexpr double kPollingInterval = 1.0 / 60.0;

    // The polling thread's clock and sleep: seconds since any fixed point, and a pause.
    struct PollingClock
    {
        double (*now)() = nullptr;
        void (*sleep)(double seconds) = nullptr;
    };

    NewInputBackend();
    ~NewInputBackend();
    NewInputBackend(const NewInputBackend&) = delete;
    NewInputBackend& operator=(const NewInputBackend&) = delete;

    // Prints the start-up line and clears the stop flag.
    void Initialize();
    // Sets the stop flag; stops the polling thread and waits for it when it runs.
    void Shutdown();

    // The new device's id; 0 once 65535 ids went out (with a console message). Ids are never reused.
    uint16_t RegisterInputDevice(const char* description, InputDeviceCallbacks* callbacks);
    // The description object of the six members, in this order, then RegisterInputDevice.
    uint16_t RegisterInputDeviceWithDescription(const char* interfaceName, const char* type, const char* product,
                                                const char* manufacturer, const char* serial, const char* version,
                                                InputDeviceCallbacks* callbacks);
    // Queues a removal event, then drops the device's callback entry; its record stays.
    void RemoveInputDevice(uint16_t deviceId, double time);

    // A header-only event; nothing for a device id never issued. A negative time is the time now.
    void QueueSimpleInputEvent(uint32_t type, uint16_t deviceId, double time);
    void QueueTextInputEvent(uint32_t type, uint16_t deviceId, uint32_t character, double time);
    // The event's size comes from its header. Refused: events smaller than the header or larger than
    // 1024 bytes, except state events, which go out as delta chunks; from another thread, an event
    // the ring has no room for. Writes the event id into the caller's event.
    bool QueueInputEvent(void* event);

    // Main thread. Hands every stored event to visit, the main-thread buffer's first, then the ring's,
    // and empties both.
    using EventVisitor = void (*)(void* userData, const uint8_t* event);
    void ReadEvents(EventVisitor visit, void* userData);

    // Main thread, for inspection.
    const uint8_t* GetMainThreadEvents() const { return m_MainThreadBuffer.data(); }
    uint32_t GetMainThreadBytesUsed() const { return m_MainThreadBytesUsed; }
    uint32_t GetMainThreadEventCount() const { return m_MainThreadEventCount; }
    uint32_t GetMainThreadBufferSize() const { return m_MainThreadBufferSize; }
    uint64_t GetOtherThreadEventCount() const { return m_OtherThreadEventCount.load(std::memory_order_acquire); }
    uint32_t GetRegistrationCount() const { return m_Registrations.load(std::memory_order_acquire); }
    size_t GetCallbackEntryCount();
    // The description a device was registered with; null for an id never issued.
    const char* GetDeviceDescription(uint16_t deviceId);
    bool IsPollingThreadRunning() const { return m_PollingStarted.load(std::memory_order_acquire); }
    bool IsStopped() const { return m_Stop.load(std::memory_order_acquire); }

    // Before the first device that wants polling registers.
    void SetPollingClock(const PollingClock& clock) { m_Clock = clock; }

private:
    struct DeviceRecord
    {
        uint32_t deviceId;
        core::string description;
        InputDeviceCallbacks* callbacks;
    };
    struct CallbackEntry
    {
        uint32_t deviceId;
        InputDeviceCallbacks* callbacks;
        uint8_t wantsPolling;
    };

    bool QueueStateAsDeltas(const uint8_t* event, uint32_t size);
    void StoreOnMainThread(const uint8_t* event, uint32_t size);
    void DropOldestEvents(uint32_t neededBytes);
    static void* PollingThreadEntry(void* userData);
    void RunPolling();

    MultiWriterSingleReaderAtomicCircularBuffer m_Ring{kRingSize};
    std::atomic<uint64_t> m_OtherThreadEventCount{0};
    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_NextEventId{1};
    dynamic_array<uint8_t> m_MainThreadBuffer;
    uint32_t m_MainThreadBufferSize = kInitialMainThreadBufferSize;
    uint32_t m_MainThreadBytesUsed = 0;
    uint32_t m_MainThreadEventCount = 0;
    bool m_DropWarned = false;
    ReadWriteLock m_Lock;
    dynamic_array<DeviceRecord> m_Devices;
    dynamic_array<CallbackEntry> m_CallbackEntries;
    Thread m_PollingThread;
    std::atomic<uint32_t> m_Registrations{0}; // read without the lock by the simple queues
    std::atomic<bool> m_PollingStarted{false};
    PollingClock m_Clock;
};

// The process's back end: a runtime static created at start.
NewInputBackend& GetNewInputBackend();
void RegisterNewInputStatics();

// The back end's entry points as platform code calls them.
void InitializeNewInput();
void ShutdownNewInput();
uint16_t RegisterInputDevice(const char* description, InputDeviceCallbacks* callbacks);
void RemoveInputDevice(uint16_t deviceId, double time);
void QueueSimpleInputEvent(uint32_t type, uint16_t deviceId, double time);
void QueueTextInputEvent(uint32_t type, uint16_t deviceId, uint32_t character, double time);
bool QueueInputEvent(void* event);
// Seconds since engine start, the time stamp events carry.
double GetInputEventTime();
