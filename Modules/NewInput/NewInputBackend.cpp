/*
 * Takes input events as raw bytes, stamps each stored one with an id and keeps it until ReadEvents
 * hands it to a visitor. QueueInputEvent is the point every event passes through: the simple and
 * text variants build a header and call it, and oversized state events come back to it as smaller
 * deltas. From there the calling thread decides the path, the main thread to a plain buffer
 * without locks, other threads to the ring. Device records and callback entries are shared with
 * the polling thread under m_Lock, while the registration count is atomic so that queueing can
 * check ids without that lock. The free functions at the end forward to one process-wide instance.
 */
#include "Modules/NewInput/NewInputBackend.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <cstring>

namespace NewInputBackendCpp
{
// Copies with memcpy because an event may start at any address, where a cast and dereference would
// need alignment. Bytes are taken in host order, so the little-endian layout holds on
// little-endian hosts.
uint32_t ReadU32(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

uint16_t ReadU16(const uint8_t* bytes, size_t offset)
{
    uint16_t value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

// The number of bytes written follows T, so callers must pass exactly the field's type. A plain 0
// would be an int; hence the explicit uint32_t and uint16_t at the call sites.
template <class T> void Write(uint8_t* bytes, size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof(value));
}

// Next multiple of 4, leaving multiples alone: 22 gives 24 and 24 stays 24.
uint32_t RoundUp4(uint32_t value)
{
    return (value + 3u) & ~3u;
}

void WriteHeader(uint8_t* event, uint32_t type, uint16_t size, uint16_t deviceId, double time)
{
    Write(event, InputEventLayout::kTypeOffset, type);
    Write(event, InputEventLayout::kSizeOffset, size);
    Write(event, InputEventLayout::kDeviceIdOffset, deviceId);
    Write(event, InputEventLayout::kTimeOffset, time);
    // Only a placeholder: QueueInputEvent overwrites it with the real id.
    Write(event, InputEventLayout::kEventIdOffset, uint32_t(0));
}

double PlatformNow()
{
    return GetTimeSinceStartup();
}

void PlatformSleep(double seconds)
{
    CurrentThread::Sleep(seconds);
}

constinit RuntimeStatic<NewInputBackend, RuntimeStaticCreation::AtStartup> s_Backend(kMemInput);
} // namespace NewInputBackendCpp

using namespace NewInputBackendCpp;

NewInputBackend::NewInputBackend()
    : m_MainThreadBuffer(kMemInput), m_Devices(kMemInput), m_CallbackEntries(kMemInput)
{
    m_MainThreadBuffer.resize_uninitialized(kInitialMainThreadBufferSize);
    m_Clock.now = &PlatformNow;
    m_Clock.sleep = &PlatformSleep;
}

// The polling thread works on this object, so it has to end before the members are destroyed.
NewInputBackend::~NewInputBackend()
{
    Shutdown();
}

void NewInputBackend::Initialize()
{
    PrintConsoleMessage("New input system (experimental) initialized\n");
    m_Stop.store(false, std::memory_order_release);
}

void NewInputBackend::Shutdown()
{
    m_Stop.store(true, std::memory_order_release);
    // The thread runs only after a device asked for polling, so a shutdown without one just sets
    // the flag.
    if (m_PollingThread.IsRunning())
        m_PollingThread.WaitForExit(true);
}

// Holds the write lock throughout, so the record, the callback entry and a possible thread start
// appear as one step to the polling thread, whose first pass waits for the lock. WantsPolling is
// asked once, here, and the answer is kept in the entry.
uint16_t NewInputBackend::RegisterInputDevice(const char* description, InputDeviceCallbacks* callbacks)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    // Counted in every case, so ids are never reused.
    const uint32_t before = m_Registrations.fetch_add(1, std::memory_order_acq_rel);
    if (before >= kMaxRegistrations)
    {
        PrintConsoleMessage(
            "Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n",
            description != nullptr ? description : "");
        return 0;
    }
    // The first registration sees 0 and gets id 1; the last accepted one sees 65534 and gets
    // 65535. Id 0 is left to mean failure.
    const uint16_t id = uint16_t(before + 1);
    m_Devices.push_back(DeviceRecord{id, core::string(description != nullptr ? description : "", kMemInput), callbacks});
    if (callbacks != nullptr)
    {
        const bool wantsPolling = callbacks->WantsPolling();
        m_CallbackEntries.push_back(CallbackEntry{id, callbacks, uint8_t(wantsPolling ? 1 : 0)});
        bool expected = false;
        // The exchange succeeds for one caller only, so later polling devices join the running
        // thread instead of starting another.
        if (wantsPolling && m_PollingStarted.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        {
            m_PollingThread.SetName("NewInputPolling");
            m_PollingThread.Run(&PollingThreadEntry, this);
        }
    }
    return id;
}

uint16_t NewInputBackend::RegisterInputDeviceWithDescription(const char* interfaceName, const char* type,
                                                             const char* product, const char* manufacturer,
                                                             const char* serial, const char* version,
                                                             InputDeviceCallbacks* callbacks)
{
    JSONWrite writer;
    const char* const names[] = {"interface", "type", "product", "manufacturer", "serial", "version"};
    const char* const values[] = {interfaceName, type, product, manufacturer, serial, version};
    // A null value becomes an empty string, so the description has all six members whatever the
    // caller knows.
    for (size_t i = 0; i < 6; ++i)
        writer.TransferString(core::string(values[i] != nullptr ? values[i] : "", kMemTempAlloc), names[i]);
    core::string description(kMemTempAlloc);
    writer.OutputToString(description, false);
    return RegisterInputDevice(description.c_str(), callbacks);
}

// Queues the event before taking the lock, as queueing needs none. The write lock then waits for a
// polling pass in progress, so once this returns the removed entry's callbacks are no longer
// polled. The polling thread keeps running even when no polling device is left.
void NewInputBackend::RemoveInputDevice(uint16_t deviceId, double time)
{
    QueueSimpleInputEvent(InputEventType::kDeviceRemoved, deviceId, time);
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_CallbackEntries.size(); ++i)
    {
        if (m_CallbackEntries[i].deviceId == deviceId)
        {
            m_CallbackEntries.erase(m_CallbackEntries.begin() + i);
            break;
        }
    }
}

void NewInputBackend::QueueSimpleInputEvent(uint32_t type, uint16_t deviceId, double time)
{
    // Ids are handed out from 1 without gaps, so comparing with the registration count is enough.
    // A removed device's id still passes.
    if (deviceId < 1 || deviceId > m_Registrations.load(std::memory_order_acquire))
        return;
    uint8_t event[InputEventLayout::kHeaderSize];
    WriteHeader(event, type, uint16_t(sizeof(event)), deviceId, time < 0.0 ? GetTimeSinceStartup() : time);
    QueueInputEvent(event);
}

void NewInputBackend::QueueTextInputEvent(uint32_t type, uint16_t deviceId, uint32_t character, double time)
{
    uint8_t event[InputEventLayout::kTextEventSize];
    WriteHeader(event, type, uint16_t(sizeof(event)), deviceId, time < 0.0 ? GetTimeSinceStartup() : time);
    Write(event, InputEventLayout::kTextCharacterOffset, character);
    QueueInputEvent(event);
}

// Sorts by size first: above 1024 bytes only state events go on, as deltas; below 20 bytes nothing
// does. Both checks come before an id is taken, so a refused event is left unchanged. An oversized
// state event keeps its own id field too, because the ids go to its chunks.
bool NewInputBackend::QueueInputEvent(void* eventBytes)
{
    uint8_t* event = static_cast<uint8_t*>(eventBytes);
    const uint32_t size = ReadU16(event, InputEventLayout::kSizeOffset);
    if (size > InputEventLayout::kMaxEventSize)
    {
        if (ReadU32(event, InputEventLayout::kTypeOffset) != InputEventType::kState)
            return false;
        return QueueStateAsDeltas(event, size);
    }
    // The event id goes inside the header, so a shorter event cannot take one.
    if (size < InputEventLayout::kHeaderSize)
        return false;
    // The counter has 64 bits and the event takes the low 32. Ids are unique across threads until
    // those wrap, but an event the full ring refuses has already used one, so readers can see
    // gaps.
    const uint64_t eventId = m_NextEventId.fetch_add(1, std::memory_order_relaxed);
    Write(event, InputEventLayout::kEventIdOffset, uint32_t(eventId));
    if (CurrentThread::IsMainThread())
    {
        StoreOnMainThread(event, size);
        return true;
    }
    // Reserving and committing are separate steps so that several threads can write at once; null
    // means the ring has no room, and the event is not queued.
    void* record = m_Ring.ReserveSpace(size);
    if (record == nullptr)
        return false;
    m_Ring.CommitRecord(record, event, size);
    m_OtherThreadEventCount.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

// Cuts the state into pieces of at most 996 bytes, each sent with the source's device id, time and
// format plus its offset in the state. A 1025-byte event holds 1001 state bytes and gives deltas
// of 1024 and 33 bytes, at offsets 0 and 996. No delta exceeds 1024 bytes, so QueueInputEvent
// never splits one again.
bool NewInputBackend::QueueStateAsDeltas(const uint8_t* event, uint32_t size)
{
    uint8_t scratch[1040];
    const uint32_t stateSize = size - uint32_t(InputEventLayout::kStateDataOffset);
    const uint8_t* state = event + InputEventLayout::kStateDataOffset;
    const uint16_t deviceId = ReadU16(event, InputEventLayout::kDeviceIdOffset);
    double time;
    std::memcpy(&time, event + InputEventLayout::kTimeOffset, sizeof(time));
    const uint32_t format = ReadU32(event, InputEventLayout::kStateFormatOffset);
    bool allQueued = true;
    for (uint32_t offset = 0; offset < stateSize; offset += uint32_t(InputEventLayout::kMaxDeltaChunk))
    {
        const uint32_t chunk = std::min(stateSize - offset, uint32_t(InputEventLayout::kMaxDeltaChunk));
        WriteHeader(scratch, InputEventType::kDelta, uint16_t(chunk + InputEventLayout::kDeltaDataOffset), deviceId, time);
        Write(scratch, InputEventLayout::kStateFormatOffset, format);
        Write(scratch, InputEventLayout::kDeltaStateOffsetOffset, offset);
        std::memcpy(scratch + InputEventLayout::kDeltaDataOffset, state + offset, chunk);
        // A lost chunk makes the whole state lost for the caller.
        allQueued = QueueInputEvent(scratch) && allQueued;
    }
    return allQueued;
}

// Appends at the next multiple of 4. Space is made before growing, so the write ends within the 1
// MiB bound, and the position is computed again because dropping moves the kept events.
void NewInputBackend::StoreOnMainThread(const uint8_t* event, uint32_t size)
{
    uint32_t position = RoundUp4(m_MainThreadBytesUsed);
    if (position + size > kMaxMainThreadBufferBytes)
    {
        DropOldestEvents(size);
        position = RoundUp4(m_MainThreadBytesUsed);
    }
    if (m_MainThreadBufferSize < position + size)
    {
        // One step is always enough: events have at most 1024 bytes and the used bytes never
        // exceed the current size. With 8192 bytes used, a 20-byte event grows it to 9216.
        m_MainThreadBufferSize += std::max(kMainThreadBufferGrowth, RoundUp4(size));
        if (m_MainThreadBuffer.size() < m_MainThreadBufferSize)
            m_MainThreadBuffer.resize_uninitialized(m_MainThreadBufferSize);
    }
    std::memcpy(m_MainThreadBuffer.data() + position, event, size);
    m_MainThreadBytesUsed = position + size;
    ++m_MainThreadEventCount;
}

// Walks from the oldest event by the stored sizes until the rest, rounded up, leaves room for
// neededBytes, then moves that rest to the front. With 1024 events of 1024 bytes and 1024 more
// needed, one event goes: 1047552 + 1024 is exactly the bound.
void NewInputBackend::DropOldestEvents(uint32_t neededBytes)
{
    if (!m_DropWarned)
    {
        m_DropWarned = true;
        WarningString("New input events are not being read; the oldest queued events are dropped to keep the "
                      "buffer within 1 MiB");
    }
    // Events start at multiples of 4, so a kept event keeps its alignment when moved to the front.
    uint32_t first = 0;
    while (first < m_MainThreadBytesUsed &&
           RoundUp4(m_MainThreadBytesUsed - first) + neededBytes > kMaxMainThreadBufferBytes)
    {
        first = RoundUp4(first + ReadU16(m_MainThreadBuffer.data() + first, InputEventLayout::kSizeOffset));
        --m_MainThreadEventCount;
    }
    // Rounding can carry first past the end when the last event's size is no multiple of 4, so
    // this tests for >= and not equality; the subtraction below would otherwise wrap.
    if (first >= m_MainThreadBytesUsed)
    {
        m_MainThreadBytesUsed = 0;
        m_MainThreadEventCount = 0;
        return;
    }
    std::memmove(m_MainThreadBuffer.data(), m_MainThreadBuffer.data() + first, m_MainThreadBytesUsed - first);
    m_MainThreadBytesUsed -= first;
}

// Walks the buffer with the same rounding StoreOnMainThread used, which is what finds each next
// header. The pointer given to visit is good only during the call, since both storages are reused.
// Events from the two sources are not merged by time or id.
void NewInputBackend::ReadEvents(EventVisitor visit, void* userData)
{
    uint32_t position = 0;
    for (uint32_t i = 0; i < m_MainThreadEventCount; ++i)
    {
        const uint8_t* event = m_MainThreadBuffer.data() + position;
        visit(userData, event);
        position = RoundUp4(position + ReadU16(event, InputEventLayout::kSizeOffset));
    }
    m_MainThreadBytesUsed = 0;
    m_MainThreadEventCount = 0;
    // The ring hands back whole records rounded up to 4 bytes.
    alignas(8) uint8_t event[InputEventLayout::kMaxEventSize + 4];
    while (m_Ring.ReadRecord(event))
    {
        visit(userData, event);
        m_OtherThreadEventCount.fetch_sub(1, std::memory_order_acq_rel);
    }
}

size_t NewInputBackend::GetCallbackEntryCount()
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_CallbackEntries.size();
}

const char* NewInputBackend::GetDeviceDescription(uint16_t deviceId)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (const DeviceRecord& record : m_Devices)
        if (record.deviceId == deviceId)
            return record.description.c_str();
    return nullptr;
}

void* NewInputBackend::PollingThreadEntry(void* userData)
{
    static_cast<NewInputBackend*>(userData)->RunPolling();
    return nullptr;
}

// Polls all devices that asked for it, then sleeps for what is left of the interval: a pass of 4
// ms leaves about 12.7 ms, and one longer than 16.7 ms is followed by the next at once.
void NewInputBackend::RunPolling()
{
    while (!m_PollingThread.IsQuitSignaled())
    {
        const double start = m_Clock.now();
        {
            // Held only for the pass, not the sleep, so registration and removal wait for the Poll
            // calls at most. A Poll that registers or removes a device would wait for the lock its
            // own thread holds.
            ReadWriteLock::AutoReadLock lock(m_Lock);
            for (const CallbackEntry& entry : m_CallbackEntries)
                if (entry.wantsPolling != 0)
                    entry.callbacks->Poll();
        }
        const double remaining = kPollingInterval - (m_Clock.now() - start);
        if (remaining > 0.0 && !m_PollingThread.IsQuitSignaled())
            m_Clock.sleep(remaining);
    }
    // Clearing the flag lets a later registration start the thread again.
    m_PollingStarted.store(false, std::memory_order_release);
}

NewInputBackend& GetNewInputBackend()
{
    return *s_Backend;
}

void RegisterNewInputStatics()
{
    s_Backend.SetAllocationNames("Input", "NewInputBackend");
    s_Backend.Register();
}

void InitializeNewInput()
{
    GetNewInputBackend().Initialize();
}

void ShutdownNewInput()
{
    // Asks for the instance only if it exists, so shutting down is harmless when it was never
    // created.
    if (NewInputBackend* backend = s_Backend.GetIfCreated())
        backend->Shutdown();
}

uint16_t RegisterInputDevice(const char* description, InputDeviceCallbacks* callbacks)
{
    return GetNewInputBackend().RegisterInputDevice(description, callbacks);
}

void RemoveInputDevice(uint16_t deviceId, double time)
{
    GetNewInputBackend().RemoveInputDevice(deviceId, time);
}

void QueueSimpleInputEvent(uint32_t type, uint16_t deviceId, double time)
{
    GetNewInputBackend().QueueSimpleInputEvent(type, deviceId, time);
}

void QueueTextInputEvent(uint32_t type, uint16_t deviceId, uint32_t character, double time)
{
    GetNewInputBackend().QueueTextInputEvent(type, deviceId, character, time);
}

bool QueueInputEvent(void* event)
{
    return GetNewInputBackend().QueueInputEvent(event);
}

double GetInputEventTime()
{
    return GetTimeSinceStartup();
}
