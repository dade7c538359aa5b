#pragma once
// The audio kit's types, constants, records and free functions (AudioKit.h says what the kit is).
#include <cstddef>
#include <cstdint>

namespace AudioKit
{
typedef int32_t Result;

// Results. Texts: ErrorString.
constexpr Result kResultOk = 0;
constexpr Result kResultBadCommand = 2;
constexpr Result kResultChannelAlloc = 10;
constexpr Result kResultChannelStolen = 11;
constexpr Result kResultDSPConnection = 14;
constexpr Result kResultFileBad = 19;
constexpr Result kResultFileCouldNotSeek = 20;
constexpr Result kResultFileEOF = 22;
constexpr Result kResultFileNotFound = 23;
constexpr Result kResultFormat = 25;
constexpr Result kResultInitialized = 29;
constexpr Result kResultInternal = 31;
constexpr Result kResultInvalidHandle = 33;
constexpr Result kResultInvalidParam = 37;
constexpr Result kResultInvalidPosition = 38;
constexpr Result kResultMemory = 43;
constexpr Result kResultNotReady = 54;
constexpr Result kResultOutputInit = 60;
constexpr Result kResultOutputFormat = 61;
constexpr Result kResultSubsounds = 73;
constexpr Result kResultUninitialized = 79;
constexpr Result kResultUnsupported = 80;
constexpr int32_t kResultCount = 96;

// The text of a result: one of 96 for 0 to 95, "Unknown error." beyond. The name in parentheses: engine
// code that includes this beside the log's ErrorString macro must not have it expanded here.
const char*(ErrorString)(Result result);

constexpr uint32_t kVersion = 0x00010000;
constexpr int32_t kChannelFree = -1; // playSound/playDSP: any free channel
constexpr int32_t kChannelReuse = -2;

// Output types.
constexpr int32_t kOutputTypeAutoDetect = 0; // AudioKitSettings.automaticOutput decides
constexpr int32_t kOutputTypeUnknown = 1;
constexpr int32_t kOutputTypeNoSound = 2;
constexpr int32_t kOutputTypeWavWriter = 3;
constexpr int32_t kOutputTypePlugin = 100; // an output registered with registerOutput

// Sample formats.
constexpr int32_t kSoundFormatNone = 0;
constexpr int32_t kSoundFormatPCM8 = 1;
constexpr int32_t kSoundFormatPCM16 = 2;
constexpr int32_t kSoundFormatPCM24 = 3;
constexpr int32_t kSoundFormatPCM32 = 4;
constexpr int32_t kSoundFormatPCMFloat = 5;
constexpr int32_t kSoundFormatOggVorbis = 10; // compressed data, never a software format

// Sound types (the container a sound was opened from; createSound's suggested type).
constexpr int32_t kSoundTypeUnknown = 0;
constexpr int32_t kSoundTypeBank = 8;
constexpr int32_t kSoundTypeOggVorbis = 14;
constexpr int32_t kSoundTypeRaw = 17;
constexpr int32_t kSoundTypeUser = 20;

// Mode bits.
constexpr uint32_t kModeDefault = 0x0;
constexpr uint32_t kModeLoopOff = 0x1;
constexpr uint32_t kModeLoopNormal = 0x2;
constexpr uint32_t kModeLoopBidi = 0x4; // plays as kModeLoopNormal here
constexpr uint32_t kMode2D = 0x8;
constexpr uint32_t kMode3D = 0x10;
constexpr uint32_t kModeHardware = 0x20; // mixed in software here
constexpr uint32_t kModeSoftware = 0x40;
constexpr uint32_t kModeCreateStream = 0x80;
constexpr uint32_t kModeCreateSample = 0x100;
constexpr uint32_t kModeCreateCompressedSample = 0x200;
constexpr uint32_t kModeOpenUser = 0x400;
constexpr uint32_t kModeOpenMemory = 0x800;
constexpr uint32_t kModeOpenRaw = 0x1000;
constexpr uint32_t kModeOpenOnly = 0x2000;
constexpr uint32_t kModeNonBlocking = 0x10000;
constexpr uint32_t kModeUnique = 0x20000;
constexpr uint32_t kModeLowMemory = 0x2000000; // accepted, no effect
constexpr uint32_t kModeOpenMemoryPoint = 0x10000000;

// Time units.
constexpr uint32_t kTimeUnitMS = 0x1;
constexpr uint32_t kTimeUnitPCM = 0x2;
constexpr uint32_t kTimeUnitPCMBytes = 0x4;
constexpr uint32_t kTimeUnitRawBytes = 0x8;

// Delay types of Channel::setDelay: DSP-clock times in output samples (high and low 32 bits).
constexpr int32_t kDelayTypeEndMS = 0; // stored only
constexpr int32_t kDelayTypeDSPClockStart = 1;
constexpr int32_t kDelayTypeDSPClockEnd = 2;
constexpr int32_t kDelayTypeDSPClockPause = 3;
constexpr int32_t kDelayTypeCount = 4;

// Open states.
constexpr int32_t kOpenStateReady = 0;
constexpr int32_t kOpenStateLoading = 1;
constexpr int32_t kOpenStateError = 2;

// Speaker modes: 1 mono, 2 stereo, up to 7.
constexpr int32_t kSpeakerModeMono = 1;
constexpr int32_t kSpeakerModeStereo = 2;
constexpr int32_t kSpeakerModeMax = 7;

// Channel callback types.
constexpr int32_t kChannelCallbackEnd = 0;
// System callback types.
constexpr int32_t kSystemCallbackDeviceListChanged = 0;

// Memory types handed to the memory callbacks.
constexpr uint32_t kMemoryNormal = 0x0;
constexpr uint32_t kMemoryStreamFile = 0x1;
constexpr uint32_t kMemoryStreamDecode = 0x2;
constexpr uint32_t kMemoryXbox = 0x3;
constexpr uint32_t kMemorySample = 0x4;
constexpr uint32_t kMemoryAll = 0xffffffff;

struct Vector
{
    float x = 0, y = 0, z = 0;
};

struct Guid
{
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
};
static_assert(sizeof(Guid) == 16);

// The reverb send record a channel stores (24 bytes).
struct ReverbChannelProperties
{
    int32_t direct = 0;
    int32_t room = 0;
    uint32_t flags = 0;
    int32_t connectionPoint = 0;
    int32_t reserved[2] = {};
};
static_assert(sizeof(ReverbChannelProperties) == 24);

// A 3D reverb's properties (80 bytes): levels in millibels (-10000 silent), times in seconds,
// references in hertz, diffusion and density in percent. Reflections and the late reverb are levels
// relative to the room level; room HF and room LF shelve the reverb's input above the HF and below
// the LF reference. The mix reads room, room HF and LF, decay time, decay HF ratio, reflections and
// their delay, reverb and its delay, both references, diffusion and density; the other fields are
// stored and answered.
struct ReverbProperties
{
    int32_t instance = 0;
    int32_t environment = -1;
    float environmentDiffusion = 1.0f;
    int32_t room = -10000;
    int32_t roomHF = -10000;
    int32_t roomLF = 0;
    float decayTime = 1.0f;
    float decayHFRatio = 1.0f;
    float decayLFRatio = 1.0f;
    int32_t reflections = -2602;
    float reflectionsDelay = 0.007f;
    int32_t reverb = 200;
    float reverbDelay = 0.011f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float diffusion = 0.0f;
    float density = 0.0f;
    uint32_t flags = 0x33f;
};
static_assert(sizeof(ReverbProperties) == 80);

// The standard reverb presets in their published order: index 0 is "off" (environment -1), indices
// 1 to 26 environments 0 to 25 (generic, padded cell, room, bathroom, living room, stone room,
// auditorium, concert hall, cave, arena, hangar, carpeted hallway, hallway, stone corridor, alley,
// forest, city, mountains, quarry, plain, parking lot, sewer pipe, underwater, drugged, dizzy,
// psychotic).
constexpr int32_t kReverbPresetCount = 27;
// The preset's record; an index outside 0..26 answers "off".
const ReverbProperties& ReverbPreset(int32_t index);

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;

typedef void* (*MemoryAllocCallback)(uint32_t size, uint32_t type);
typedef void* (*MemoryReallocCallback)(void* pointer, uint32_t size, uint32_t type);
typedef void (*MemoryFreeCallback)(void* pointer, uint32_t type);
// File callbacks: open answers the size and a handle; read answers the count read (kResultFileEOF
// when short); seek goes to an absolute position.
typedef Result (*FileOpenCallback)(const char* name, int unicode, uint32_t* fileSize, void** handle, void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void* userData);
typedef Result (*FileSeekCallback)(void* handle, uint32_t position, void* userData);
typedef Result (*SoundPCMReadCallback)(Sound* sound, void* data, uint32_t dataLength);
typedef Result (*SoundPCMSetPosCallback)(Sound* sound, int32_t subsound, uint32_t position, uint32_t unit);
typedef Result (*ChannelCallback)(Channel* channel, int32_t type, void* data1, void* data2);
typedef Result (*SystemCallback)(System* system, int32_t type, void* data1, void* data2);
typedef float (*RolloffCallback)(Channel* channel, float distance);

// Memory callbacks for every allocation of sample, stream and decode data: before System_Create.
// Null callbacks restore the plain heap. A call while a system exists answers kResultInitialized.
Result Memory_Initialize(void* poolMemory, int32_t poolLength, MemoryAllocCallback alloc,
                         MemoryReallocCallback realloc, MemoryFreeCallback free, uint32_t memTypeFlags = kMemoryAll);
Result System_Create(System** system);

// Extra information of createSound (216 bytes).
struct CreateSoundExInfo
{
    int32_t cbsize = 0;
    uint32_t length = 0;     // bytes of the data in memory, or of the region of the file (0 = to its end)
    uint32_t fileoffset = 0; // start of the region in the file
    int32_t numchannels = 0; // raw and user-fed sounds
    int32_t defaultfrequency = 0;
    int32_t format = 0;
    uint32_t decodebuffersize = 0; // user-fed streams: frames asked of the read callback at once
    int32_t initialsubsound = 0;
    int32_t numsubsounds = 0;
    int32_t* inclusionlist = nullptr;
    int32_t inclusionlistnum = 0;
    SoundPCMReadCallback pcmreadcallback = nullptr;
    SoundPCMSetPosCallback pcmsetposcallback = nullptr;
    void* nonblockcallback = nullptr;
    const char* dlsname = nullptr;
    const char* encryptionkey = nullptr;
    int32_t maxpolyphony = 0;
    void* userdata = nullptr;
    int32_t suggestedsoundtype = 0;
    FileOpenCallback useropen = nullptr;
    FileCloseCallback userclose = nullptr;
    FileReadCallback userread = nullptr;
    FileSeekCallback userseek = nullptr;
    uint8_t reserved[216 - 152] = {};
};
static_assert(sizeof(CreateSoundExInfo) == 216);

// Advanced settings (128 bytes); the stack sizes are accepted and stored.
struct AdvancedSettings
{
    int32_t cbsize = 0;
    uint8_t reserved[112] = {};
    uint32_t stackSizeStream = 0;      // byte offset 116
    uint32_t stackSizeNonBlocking = 0; // byte offset 120
    uint32_t stackSizeMixer = 0;       // byte offset 124
};
static_assert(sizeof(AdvancedSettings) == 128);
static_assert(offsetof(AdvancedSettings, stackSizeStream) == 116 && offsetof(AdvancedSettings, stackSizeMixer) == 124);

// A DSP unit's state as its callbacks see it.
struct DSPState
{
    DSP* instance = nullptr;
    void* plugindata = nullptr;
};
typedef Result (*DSPCreateCallback)(DSPState* state);
typedef Result (*DSPReleaseCallback)(DSPState* state);
// Runs on the mixer thread: length frames of inChannels interleaved in, outChannels out.
typedef Result (*DSPReadCallback)(DSPState* state, float* inBuffer, float* outBuffer, uint32_t length, int32_t inChannels,
                                  int32_t outChannels);

typedef Result (*DSPResetCallback)(DSPState* state);
typedef Result (*DSPSetPositionCallback)(DSPState* state, uint32_t position);
typedef Result (*DSPSetParamCallback)(DSPState* state, int32_t index, float value);
typedef Result (*DSPGetParamCallback)(DSPState* state, int32_t index, float* value, char* valueText);

// One parameter a DSP unit offers (its callbacks store and answer the value).
struct DSPParameterDesc
{
    float min = 0, max = 1, defaultval = 0;
    char name[16] = {};
    char label[16] = {};
    const char* description = nullptr;
};

struct DSPDescription
{
    char name[32] = {};
    uint32_t version = 0;
    int32_t channels = 0; // 0: the output's channel count
    DSPCreateCallback create = nullptr;
    DSPReleaseCallback release = nullptr;
    DSPReadCallback read = nullptr;
    void* userdata = nullptr;
    DSPResetCallback reset = nullptr;
    DSPSetPositionCallback setposition = nullptr;
    int32_t numparameters = 0;
    const DSPParameterDesc* paramdesc = nullptr; // numparameters entries, read at createDSP
    DSPSetParamCallback setparameter = nullptr;
    DSPGetParamCallback getparameter = nullptr;
};

// The kit's own DSP types (System::createDSPByType); every other type answers kResultUnsupported.
constexpr int32_t kDSPTypeMixer = 1;   // passes its input through
constexpr int32_t kDSPTypeLowPass = 3; // parameters: cutoff (Hz), resonance (Q)
constexpr int32_t kDSPTypeHighPass = 5;
constexpr int32_t kDSPLowPassCutoff = 0;
constexpr int32_t kDSPLowPassResonance = 1;

// An output plug-in (the recorder the audio manager registers): one set of drivers, an init that
// answers the sample format it takes, and a write of each mixed block.
struct OutputState
{
    void* plugindata = nullptr;
};
struct OutputDescription
{
    const char* name = nullptr;
    uint32_t version = 0;
    int32_t polling = 0;
    Result (*getnumdrivers)(OutputState* state, int32_t* numDrivers) = nullptr;
    Result (*getdrivername)(OutputState* state, int32_t id, char* name, int32_t nameLength) = nullptr;
    Result (*init)(OutputState* state, int32_t driver, uint32_t flags, int32_t* outputRate, int32_t outputChannels,
                   int32_t* outputFormat, int32_t dspBufferLength, int32_t dspNumBuffers, void* extraDriverData) = nullptr;
    Result (*close)(OutputState* state) = nullptr;
    // Each mixed block, float interleaved (the kit's own addition for the recorder).
    Result (*write)(OutputState* state, const float* buffer, uint32_t length, int32_t channels) = nullptr;
};

// The kit's side of the host: outputs, clocking, drivers and failure injections, read by System_Create
// and init. The shell fills it from the device profile, a test from its own needs.
enum class AudioKitOutput
{
    Null,
    WavFile
};
enum class AudioKitClock
{
    RealTime, // the mixer thread is paced by the monotonic clock
    Stepped   // the host advances the sample clock; update mixes exactly the blocks due
};
// Which thread mixes a stepped clock's blocks. The kit's mixer thread costs two thread switches an
// update; the caller's update mixes them itself, its read, rolloff and file callbacks then on the
// calling thread. A real-time clock always mixes on the mixer thread.
enum class AudioKitMixThread
{
    Mixer,
    Caller
};
struct AudioKitDriver
{
    char name[64] = "Default Audio Device";
    Guid guid{};
    uint32_t caps = 0;
    int32_t outputRate = 48000;
    int32_t speakerMode = kSpeakerModeStereo;
};
struct AudioKitSettings
{
    AudioKitOutput automaticOutput = AudioKitOutput::Null;
    char wavPath[512] = {};
    // With it the WAV file reaches its path at close only once System::keepOutputFile was called; else
    // its temporary file is removed and whatever is at the path stays as it was (a host whose run may
    // end without its sound, as a refused run or a failed start-up does).
    bool wavKeptOnRequest = false;
    AudioKitClock clock = AudioKitClock::Stepped;
    AudioKitMixThread steppedMixThread = AudioKitMixThread::Mixer;
    // Drivers of the automatic and WAV outputs (the no-sound output has one of its own). At most 8.
    int32_t driverCount = 1;
    AudioKitDriver drivers[8];
    // Failure injections: the next failingInits calls of init answer kResultOutputInit (the manager's
    // normal then safe attempt); initsFailNoSound makes the no-sound output fail too.
    int32_t failingInits = 0;
    bool initsFailNoSound = false;
    bool refuseSpeakerMode = false; // setSpeakerMode of anything but stereo answers kResultOutputFormat
    // setSoftwareFormat of any rate but the current driver's output rate answers kResultOutputFormat.
    bool refuseRatesButDriver = false;
    Result playResult = kResultOk;  // playSound answers this (kResultNotReady, kResultChannelAlloc)
    // setDriver of failingDriver (-1: of every driver) answers driverSelectResult; the driver is taken
    // all the same, as when its output fails to open, so the caller must select another.
    int32_t driverSelectResult = kResultOk;
    int32_t failingDriver = -1;
    int32_t deviceListChangeAtUpdate = 0;    // the Nth update raises the device-list callback (0 never)
    double mixerStartDelaySeconds = 0;       // the mixer thread waits this long before its first block
    // Every setter call on a live channel is recorded, in call order (System::takeChannelCallRecord).
    bool recordChannelCalls = false;
    // The next positionNotReadyCount calls of Channel::setPosition answer kResultNotReady, as a
    // stream still seeking does.
    int32_t positionNotReadyCount = 0;
};
// Stores the settings that the next System_Create takes.
void SetSettings(const AudioKitSettings& settings);
AudioKitSettings GetSettings();

// Constant-power pan law: pan -1 left, 0 centre, 1 right.
void PanGains(float pan, float* left, float* right);

} // namespace AudioKit

