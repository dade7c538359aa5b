// The kit's result texts, the kit memory, the settings record and the pan law.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <cmath>
#include <cstdlib>

namespace AudioKit
{
namespace
{
// Indexed directly by a Result value in ErrorString, so the order here must follow the Result
// values one for one. Too many texts would not compile, but too few would leave null pointers at
// the end; a new result code needs its text added at the same position.
const char* const kResultTexts[kResultCount] = {
    "No errors.",
    "A sound is already locked.",
    "A call was made that the object cannot carry out in its state.",
    "A compressed sample was asked for an operation only decoded samples support.",
    "The mixer could not take the channel count of the sound.",
    "The bytes per sample of the data are not supported.",
    "A 3D call was made on a 2D sound.",
    "The sound's channel count is above the software format's input channels.",
    "A DSP unit may not be played: it already plays.",
    "A DSP unit's read callback failed.",
    "No free channel to play the sound on.",
    "The channel was taken by a more important sound.",
    "A DSP unit may not be connected to itself.",
    "The DSP unit is in use by a channel group.",
    "The DSP connection would make a cycle or is not allowed.",
    "The DSP unit has too many connections.",
    "The DSP unit was not found.",
    "The DSP unit's format is not supported.",
    "The file ended before the data it declares.",
    "Error loading or reading a file.",
    "The file could not be seeked.",
    "The media was removed while reading.",
    "End of file reached.",
    "File not found.",
    "The file could not be opened.",
    "Unsupported file or audio format.",
    "The output device is in use by another program.",
    "The output device has no drivers.",
    "The output device's hardware is not supported.",
    "The system is already initialized.",
    "The system was initialized with other settings.",
    "An internal error: the kit's own state is inconsistent.",
    "The output driver did not answer.",
    "An invalid object handle was used.",
    "The floating-point value is not a number or infinite.",
    "The speaker mode is not valid.",
    "The file name is not valid.",
    "An invalid parameter was passed.",
    "The position is outside the sound.",
    "The listener index is not valid.",
    "The memory callbacks are not valid.",
    "The sub-sound index is not valid.",
    "The sound's memory could not be locked.",
    "Not enough memory or resources.",
    "The memory pool is too small.",
    "The file is not a sound bank.",
    "The sound bank is of a newer version.",
    "The stream is not seekable.",
    "The network could not be reached.",
    "The network server refused the request.",
    "The network request timed out.",
    "The network stream ended.",
    "The network host was not found.",
    "The network socket failed.",
    "The operation could not be done yet; try again.",
    "The sound is still opening.",
    "The output object could not be allocated.",
    "The output buffer could not be created.",
    "The output device refused a command.",
    "The output driver failed.",
    "Error initializing the output device.",
    "The output device refused the format.",
    "The output device has no sound.",
    "The output plug-in is not valid.",
    "The plug-in could not be loaded.",
    "The plug-in's version is not supported.",
    "The plug-in's resources are missing.",
    "The plug-in was not found.",
    "The recording device was not found.",
    "The recording device is not open.",
    "The reverb instance is not valid.",
    "The sound is still in use by a channel.",
    "The sub-sound is in use.",
    "The operation needs a sub-sound: the sound is a container.",
    "The sub-sound is not ready.",
    "The sound's tag was not found.",
    "The sound holds too many channels for its format.",
    "The sound's tag is not valid.",
    "The system object is not valid.",
    "The system is not initialized.",
    "The requested feature is not supported.",
    "The call is not supported on this output.",
    "The call is not supported on this platform.",
    "The sound's data was not decodable.",
    "The codec reported a bad packet.",
    "The codec could not be initialized.",
    "The codec needs more data.",
    "The event system was not found.",
    "The event system failed.",
    "The music system was not found.",
    "The music system failed.",
    "The recording buffer overflowed.",
    "The stream's decode buffer starved.",
    "The DSP clock would overflow.",
    "The channel was stopped before it started.",
    "The operation was cancelled.",
};

// The allocator pair that KitAlloc and KitFree choose from. A null alloc means the built-in heap;
// Memory_Initialize takes alloc and free together or not at all, so testing alloc alone also
// vouches for free.
struct MemoryCallbacks
{
    MemoryAllocCallback alloc = nullptr;
    MemoryReallocCallback realloc = nullptr;
    MemoryFreeCallback free = nullptr;
    // A bit mask of the memory types that go to the callbacks; types outside it stay on the
    // built-in heap.
    uint32_t types = kMemoryAll;
};
// Read without a lock on each allocation, which is why it may be replaced only while no system is
// live.
MemoryCallbacks s_Memory;
// Guards s_Settings alone; the allocator record does not use it.
std::mutex s_SettingsMutex;
AudioKitSettings s_Settings;
} // namespace

// While this count is not zero, Memory_Initialize refuses to change the allocator.
std::atomic<int32_t> g_LiveSystems{0};

// The parentheses around the name keep a function-like macro of the same name from expanding here.
const char*(ErrorString)(Result result)
{
    // Keeps the table index in range: -1 and kResultCount itself both give the fallback text.
    if (result < 0 || result >= kResultCount)
        return "Unknown error.";
    return kResultTexts[result];
}

// Checks everything before it stores anything, so a refused call leaves the earlier callbacks in
// force.
Result Memory_Initialize(void* poolMemory, int32_t poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, uint32_t memTypeFlags)
{
    // Swapping allocators while blocks are in use would hand memory from one allocator to the free
    // function of another.
    if (g_LiveSystems.load() != 0)
        return kResultInitialized;
    // A fixed pool is not offered: either a pool address or a nonzero length is enough to be
    // refused.
    if (poolMemory != nullptr || poolLength != 0)
        return kResultUnsupported;
    // One without the other is refused, as a block must go back to where it came from. Both null
    // is valid and selects the built-in heap.
    if ((alloc == nullptr) != (free == nullptr))
        return kResultInvalidParam;
    s_Memory = MemoryCallbacks{alloc, realloc, free, memTypeFlags};
    return kResultOk;
}

void* KitAlloc(uint32_t size, uint32_t type)
{
    // Type 0 counts as matching every bit, so it goes to the callbacks unless the mask is 0. With
    // a mask of 2, type 1 gives 1 & 2 = 0 and falls through to the built-in heap. A size of 0 is
    // raised to 1 before the callback sees it.
    if (s_Memory.alloc != nullptr && (s_Memory.types & (type == 0 ? 0xffffffffu : type)) != 0)
        return s_Memory.alloc(size == 0 ? 1 : size, type);
    // Rounds up to a multiple of the 16-byte alignment, as aligned_alloc expects, and adds 16
    // more: 20 bytes become 32 + 16 = 48, and 0 bytes still ask for 16.
    return std::aligned_alloc(16, (size + 15u) / 16u * 16u + 16u);
}

// The type must be the one given to KitAlloc, since it alone decides which allocator gets the
// block back.
void KitFree(void* pointer, uint32_t type)
{
    if (pointer == nullptr)
        return;
    // Must stay the same test as in KitAlloc, or blocks would cross between the callbacks and the
    // built-in heap.
    if (s_Memory.alloc != nullptr && (s_Memory.types & (type == 0 ? 0xffffffffu : type)) != 0)
        s_Memory.free(pointer, type);
    else
        std::free(pointer);
}

void SetSettings(const AudioKitSettings& settings)
{
    std::lock_guard<std::mutex> lock(s_SettingsMutex);
    s_Settings = settings;
}

// Returns a copy made under the lock, so the caller can read it at leisure while another thread
// calls SetSettings.
AudioKitSettings GetSettings()
{
    std::lock_guard<std::mutex> lock(s_SettingsMutex);
    return s_Settings;
}

// Constant-power panning: the squares of the two gains add up to 1 at each position. Pan 0 gives
// cos and sin of pi/4, about 0.707 on both sides; pan -1 gives left 1 and right 0.
void PanGains(float pan, float* left, float* right)
{
    const float clamped = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    // Maps -1 .. 1 onto a quarter circle, where neither cosine nor sine turns negative beyond
    // rounding.
    const float angle = (clamped + 1.0f) * 0.785398163397448f; // 0 .. pi/2
    *left = std::cos(angle);
    *right = std::sin(angle);
}
} // namespace AudioKit
