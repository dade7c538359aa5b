#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"

namespace TouchInputCpp
{
struct TouchSlot
{
    Touch touch;                   // m_Id .. m_AzimuthAngle
    uint64_t nativeTouch = 0;      // 0 marks a free slot
    uint32_t frame = 0;            // touchFrame at the last update
    double timestamp = 0.0;        // of the last event; never negative
    TouchPhase pendingPhase = TouchPhase::Began; // Ended or Canceled when it ended in its first frame
    bool hasPendingPhase = false;
};

// Injected touches (RecordTouch) live in the upper half of the identity space, so they never meet
// a platform touch's identity, and keep their caller's finger id.
constexpr uint64_t kInjectedIdentityBit = uint64_t(1) << 63;

struct ViewMode
{
    int32_t viewId;
    int32_t mode; // 0 ignored, 1 measured in the main view
};
constexpr int kMaxViewModes = 16;

TouchSlot s_Table[kMaxTouchCount];
uint32_t s_TouchSlotCount = 0;
uint32_t s_TouchFrame = 1;
Touch s_FrameTouches[kMaxTouchCount];
uint64_t s_FrameNativeTouches[kMaxTouchCount];
uint32_t s_FrameTouchCount = 0;
bool s_LegacyTouchEnabled = true;
bool s_ForceTouchAvailable = false;
float s_ViewWidth = 1.0f;
float s_ViewHeight = 1.0f;
float s_ScreenWidth = 1.0f;
float s_ScreenHeight = 1.0f;
ViewMode s_ViewModes[kMaxViewModes];
int s_ViewModeCount = 0;
bool s_TableInitialised = false;

bool IsDone(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

int ModeOfView(int32_t viewId)
{
    for (int i = 0; i < s_ViewModeCount; ++i)
    {
        if (s_ViewModes[i].viewId == viewId)
            return s_ViewModes[i].mode;
    }
    return -1;
}

void InitialiseTable()
{
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        s_Table[i] = TouchSlot();
        s_Table[i].touch.fingerId = static_cast<int32_t>(i);
        s_Table[i].touch.phase = TouchPhase::Canceled;
    }
    s_TouchSlotCount = 0;
    s_FrameTouchCount = 0;
    s_TouchFrame = 1;
    s_TableInitialised = true;
}

void EnsureTable()
{
    if (!s_TableInitialised)
        InitialiseTable();
}

// View points (origin top left) to rendering pixels (origin bottom left). Every view is measured
// against the main view's bounds: this host has one view.
void ToScreen(float x, float y, float& outX, float& outY)
{
    outX = x / s_ViewWidth * s_ScreenWidth;
    outY = (1.0f - y / s_ViewHeight) * s_ScreenHeight;
}

TouchSlot* FindSlot(uint64_t identity)
{
    for (uint32_t i = 0; i < s_TouchSlotCount; ++i)
    {
        TouchSlot& slot = s_Table[i];
        if (slot.nativeTouch == identity && !slot.hasPendingPhase &&
            (slot.frame < s_TouchFrame || !IsDone(slot.touch.phase)))
            return &slot;
    }
    return nullptr;
}

TouchSlot* TakeFreeSlot(uint64_t identity)
{
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        if (s_Table[i].nativeTouch == 0)
        {
            s_Table[i].nativeTouch = identity;
            if (s_TouchSlotCount < i + 1)
                s_TouchSlotCount = i + 1;
            return &s_Table[i];
        }
    }
    return nullptr;
}

void StartSlotForFrame(TouchSlot& slot, TouchPhase phase)
{
    Touch& touch = slot.touch;
    touch.deltaPositionX = touch.deltaPositionY = 0.0f;
    touch.deltaTime = 0.0f;
    touch.tapCount = 0;
    touch.phase = phase;
    slot.hasPendingPhase = false;
    touch.pressure = 1.0f;
    touch.maximumPossiblePressure = 1.0f;
    touch.altitudeAngle = 0.0f;
    touch.azimuthAngle = 0.0f;
}

// screenPixels: the positions are already rendering pixels (injected touches).
void RecordOne(const PlatformTouch& platformTouch, bool screenPixels, int32_t injectedFingerId)
{
    if (!screenPixels && ModeOfView(platformTouch.viewId) == 0)
        return;
    TouchSlot* slot = FindSlot(platformTouch.identity);
    if (slot == nullptr)
    {
        slot = TakeFreeSlot(platformTouch.identity);
        QUARN_LOG_RETURN_VOID_IF(slot == nullptr, kModeError, "Out of free touches!",
                                 "PlatformDependent/iPhonePlayer/iPhoneInputImpl", 165);
        slot->touch.fingerId = screenPixels ? injectedFingerId : static_cast<int32_t>(slot - s_Table);
    }
    Touch& touch = slot->touch;
    const TouchPhase phase = platformTouch.phase;
    if (phase == TouchPhase::Began)
    {
        slot->timestamp = platformTouch.timestamp;
        StartSlotForFrame(*slot, phase);
    }
    else if (slot->frame < s_TouchFrame)
        StartSlotForFrame(*slot, phase);
    else if (IsDone(phase))
    {
        // Ended in the frame it began in: the end is reported in the next frame.
        if (touch.phase == TouchPhase::Began)
        {
            slot->pendingPhase = phase;
            slot->hasPendingPhase = true;
        }
        else
            touch.phase = phase;
    }
    else if (phase == TouchPhase::Moved && touch.phase == TouchPhase::Stationary)
        touch.phase = TouchPhase::Moved;

    touch.type = platformTouch.type;
    float x, y, previousX, previousY;
    if (screenPixels)
    {
        x = platformTouch.locationX;
        y = platformTouch.locationY;
        previousX = platformTouch.previousX;
        previousY = platformTouch.previousY;
    }
    else
    {
        ToScreen(platformTouch.locationX, platformTouch.locationY, x, y);
        ToScreen(platformTouch.previousX, platformTouch.previousY, previousX, previousY);
    }
    touch.positionX = x;
    touch.positionY = y;
    touch.rawPositionX = platformTouch.locationX;
    touch.rawPositionY = platformTouch.locationY;
    touch.deltaPositionX += x - previousX;
    touch.deltaPositionY += y - previousY;
    touch.radius = platformTouch.majorRadius;
    touch.radiusVariance = platformTouch.majorRadiusTolerance;
    touch.tapCount = platformTouch.tapCount;
    const float elapsed = static_cast<float>(platformTouch.timestamp) - static_cast<float>(slot->timestamp);
    touch.deltaTime += elapsed > 0.0f ? elapsed : 0.0f;
    slot->timestamp = platformTouch.timestamp;
    slot->frame = s_TouchFrame;
    if (platformTouch.type == TouchType::Stylus || s_ForceTouchAvailable)
    {
        touch.pressure = platformTouch.force;
        touch.maximumPossiblePressure = platformTouch.maximumPossibleForce;
        touch.altitudeAngle = platformTouch.type == TouchType::Stylus ? platformTouch.altitudeAngle : 0.0f;
        touch.azimuthAngle = platformTouch.type == TouchType::Stylus ? platformTouch.azimuthAngle : 0.0f;
    }
    if (touch.deltaTime < 0.0f)
        touch.deltaTime = 0.0f;
    if (slot->timestamp < 0.0)
        slot->timestamp = 0.0;
}
} // namespace TouchInputCpp

void RecordTouches(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount)
{
    using namespace TouchInputCpp;
    EnsureTable();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (touches[i].identity != 0)
            RecordOne(touches[i], false, 0);
    }
    if (allTouches == nullptr)
        return;
    // A live touch missing from the event's full set was dropped by the platform: cancelled.
    for (uint32_t i = 0; i < s_TouchSlotCount; ++i)
    {
        TouchSlot& slot = s_Table[i];
        if (slot.nativeTouch == 0 || (slot.nativeTouch & kInjectedIdentityBit) != 0 || IsDone(slot.touch.phase) ||
            slot.hasPendingPhase)
            continue;
        bool present = false;
        for (uint32_t j = 0; j < allCount && !present; ++j)
            present = allTouches[j].identity == slot.nativeTouch;
        if (!present)
            slot.touch.phase = TouchPhase::Canceled;
    }
}

void SetTouchScreenGeometry(float viewWidth, float viewHeight, float screenWidth, float screenHeight)
{
    using namespace TouchInputCpp;
    // A zero or negative size would divide by zero: keep the previous geometry.
    if (!(viewWidth > 0.0f && viewHeight > 0.0f && screenWidth > 0.0f && screenHeight > 0.0f))
        return;
    s_ViewWidth = viewWidth;
    s_ViewHeight = viewHeight;
    s_ScreenWidth = screenWidth;
    s_ScreenHeight = screenHeight;
}

void ConvertViewPointToScreen(float x, float y, float& screenX, float& screenY)
{
    TouchInputCpp::ToScreen(x, y, screenX, screenY);
}

float GetTouchScreenHeight()
{
    return TouchInputCpp::s_ScreenHeight;
}

bool IsTouchViewIgnored(int32_t viewId)
{
    return TouchInputCpp::ModeOfView(viewId) == 0;
}

void SetTouchViewMode(int32_t viewId, int32_t mode)
{
    using namespace TouchInputCpp;
    for (int i = 0; i < s_ViewModeCount; ++i)
    {
        if (s_ViewModes[i].viewId == viewId)
        {
            s_ViewModes[i] = s_ViewModes[--s_ViewModeCount];
            break;
        }
    }
    if ((mode == 0 || mode == 1) && s_ViewModeCount < kMaxViewModes)
        s_ViewModes[s_ViewModeCount++] = {viewId, mode};
}

void SetLegacyTouchEnabled(bool enabled)
{
    TouchInputCpp::s_LegacyTouchEnabled = enabled;
}

bool IsLegacyTouchEnabled()
{
    return TouchInputCpp::s_LegacyTouchEnabled;
}

void SetForceTouchAvailable(bool available)
{
    TouchInputCpp::s_ForceTouchAvailable = available;
}

bool IsForceTouchAvailable()
{
    return TouchInputCpp::s_ForceTouchAvailable;
}

void ProcessTouchTable()
{
    using namespace TouchInputCpp;
    if (!s_LegacyTouchEnabled)
        return;
    EnsureTable();
    const uint32_t f = s_TouchFrame;
    uint32_t n = s_TouchSlotCount;
    // A touch that began and ended in the previous frame now reports its end.
    for (uint32_t i = 0; i < n; ++i)
    {
        TouchSlot& slot = s_Table[i];
        if (slot.frame < f && slot.nativeTouch != 0 && !IsDone(slot.touch.phase) && slot.hasPendingPhase)
        {
            slot.touch.phase = slot.pendingPhase;
            slot.hasPendingPhase = false;
            slot.touch.deltaPositionX = slot.touch.deltaPositionY = 0.0f;
            slot.frame = f;
        }
    }
    // A touch without events in this frame stands still.
    for (uint32_t i = 0; i < n; ++i)
    {
        TouchSlot& slot = s_Table[i];
        if (slot.frame < f && slot.nativeTouch != 0 && !IsDone(slot.touch.phase))
        {
            slot.touch.phase = TouchPhase::Stationary;
            slot.touch.deltaPositionX = slot.touch.deltaPositionY = 0.0f;
            slot.frame = f;
        }
    }
    s_FrameTouchCount = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (s_Table[i].nativeTouch != 0)
        {
            s_FrameNativeTouches[s_FrameTouchCount] = s_Table[i].nativeTouch;
            s_FrameTouches[s_FrameTouchCount++] = s_Table[i].touch;
        }
    }
    s_TouchFrame = f + 1;
    // The ended and cancelled touches have now been reported exactly once.
    for (uint32_t i = 0; i < n; ++i)
    {
        if (s_Table[i].nativeTouch == 0 || IsDone(s_Table[i].touch.phase))
        {
            s_Table[i].nativeTouch = 0;
            s_Table[i].touch.fingerId = static_cast<int32_t>(i);
        }
    }
    while (n > 0 && s_Table[n - 1].nativeTouch == 0)
        --n;
    s_TouchSlotCount = n;
}

void ResetTouchInput()
{
    TouchInputCpp::InitialiseTable();
}

uint32_t GetTouchFrame()
{
    return TouchInputCpp::s_TouchFrame;
}

uint32_t GetTouchCount()
{
    return TouchInputCpp::s_FrameTouchCount;
}

bool GetTouch(uint32_t index, Touch& out)
{
    using namespace TouchInputCpp;
    if (index >= s_FrameTouchCount)
        return false;
    out = s_FrameTouches[index];
    return true;
}

uint32_t GetActiveTouchCount()
{
    using namespace TouchInputCpp;
    uint32_t count = 0;
    for (uint32_t i = 0; i < s_FrameTouchCount; ++i)
    {
        const Touch& touch = s_FrameTouches[i];
        if (s_FrameNativeTouches[i] != 0 && !IsDone(touch.phase) && touch.type != TouchType::Indirect)
            ++count;
    }
    return count;
}

void RecordTouch(int32_t fingerId, TouchPhase phase, TouchType type, float x, float y, int32_t tapCount, double time)
{
    using namespace TouchInputCpp;
    EnsureTable();
    PlatformTouch platformTouch;
    platformTouch.identity = kInjectedIdentityBit | static_cast<uint32_t>(fingerId);
    platformTouch.phase = phase;
    platformTouch.type = type;
    platformTouch.locationX = x;
    platformTouch.locationY = y;
    // The previous position is where the finger was last seen, so deltas add up as it moves.
    const TouchSlot* known = FindSlot(platformTouch.identity);
    platformTouch.previousX = known != nullptr && phase != TouchPhase::Began ? known->touch.positionX : x;
    platformTouch.previousY = known != nullptr && phase != TouchPhase::Began ? known->touch.positionY : y;
    platformTouch.timestamp = time;
    platformTouch.tapCount = tapCount;
    RecordOne(platformTouch, true, fingerId);
}

void BuildTouchSnapshot()
{
    ProcessTouchTable();
}

void ResetAllTouches()
{
    using namespace TouchInputCpp;
    for (uint32_t i = 0; i < s_TouchSlotCount; ++i)
    {
        TouchSlot& slot = s_Table[i];
        if (slot.nativeTouch != 0 && !IsDone(slot.touch.phase))
        {
            slot.touch.phase = TouchPhase::Canceled;
            slot.hasPendingPhase = false;
            slot.frame = s_TouchFrame;
        }
    }
}

void ResetInputState()
{
    TouchInputCpp::InitialiseTable();
}
