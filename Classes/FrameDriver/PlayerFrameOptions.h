#pragma once
// The player's frame pacing from its command line. "-frames N" runs exactly N frames in stepped
// mode (the engine clock advances one frame period per frame, no waiting) and then quits: batch
// runs and scripts/run end on their own. Without it the player paces frames in real time until
// it is asked to quit. "-screenshot <frame> <file>", repeatable, saves the back buffer of that frame
// (counted from 1) as a PNG, JPEG or TGA file, as the file's extension names (FrameCapture.h).
//
// Threads: main thread, at start-up, after the command line was parsed.
#include "Classes/FrameDriver/FrameDriver.h"
#include "Modules/ImageConversion/ImageConversionCore.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScreenshotRequest
{
    int64_t frame = 0;
    std::string path;
    TextureEncodeFormat format = TextureEncodeFormat::PNG; // from the path's extension
};

// "-capture <frame> <file> <width> <height> <factor>": before that frame the render scaler on the sample's
// main camera is asked for one capture of width x height rendered at factor times that size; it writes
// the PNG into the file's folder, named after the file with the time and the height
// (Classes/PlayerScaledCapture.h).
struct ScaledCaptureRequest
{
    int64_t frame = 0;
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    int32_t factor = 1;
};

// "-record-device-calls <frame> <file>", repeatable: the device work of that frame as a neutral call
// list in the file (Classes/FrameDriver/DeviceCallCapture.h).
struct DeviceCallsRequest
{
    int64_t frame = 0;
    std::string path;
};

struct PlayerFrameOptions
{
    FrameDriverMode mode = FrameDriverMode::RealTime;
    int64_t frameCount = -1; // -1: until a quit request
    std::vector<ScreenshotRequest> screenshots; // in command-line order
    std::optional<ScaledCaptureRequest> scaledCapture;
    std::vector<DeviceCallsRequest> deviceCalls; // in command-line order
    std::string fontAtlasPath; // "-save-font-atlas <file>": the built-in font's atlas after the last frame
    std::string audioWavPath;  // "-audio-wav <file>": the run's mixed sound as a WAV file
};

// False, with an error entry naming the option and the value, when "-frames" has no value or one
// that is not a whole number from 0 to 100000000, or when a "-screenshot" is refused: not exactly a
// frame and a file, a frame that is not a whole number from 1 to the "-frames" count (100000000
// without one), a file whose folder does not exist or cannot be written, a file whose extension is
// not ".png", ".jpg", ".jpeg" or ".tga" (any case; ".exr" is refused too: frames are 8-bit, not HDR),
// or "-nographics" (nothing is drawn on the null device), or when a "-capture" is refused as a
// "-screenshot" is (its count of values, its frame, its folder, "-nographics"), for a file that is not
// ".png", a width or height that is not a whole number from 1 to 8192, a factor that is not one from 1 to
// 4, or a rendered size (the capture size times the factor) above 16384 pixels a side, or when a
// "-record-device-calls" is refused as a "-screenshot" is (any file name is taken), or when "-save-font-atlas" or "-audio-wav" has
// no file or one whose folder does not exist or cannot be written (or, for "-audio-wav", a name longer
// than the audio kit takes, or a folder). Options then keep their defaults.
bool ReadPlayerFrameOptions(PlayerFrameOptions& options);

// Whether the file's folder exists and can be written ("." for a bare file name).
bool CanWriteFileIn(const std::string& path);

// What keeps a path from being the run's WAV file ("-audio-wav"): none, no path, a name longer than the
// audio kit takes, a folder that does not exist or cannot be written, or a folder at the path itself
// (never replaced: what the user named stays as it is).
enum class AudioFileProblem
{
    None,
    NoPath,
    TooLong,
    FolderNotWritable,
    IsFolder,
};
AudioFileProblem CheckAudioFilePath(const std::string& path);

// An option that takes one whole number: its name (without the "-"), what the number is ("a frame
// count") and the range it must lie in (lowest >= 0).
struct WholeNumberOption
{
    const char* name;
    const char* what;
    long long lowest;
    long long highest;
};

// Where an option's value came from: the command line, or the data's boot.config alone.
enum class OptionSource
{
    CommandLine,
    BootConfig,
};

// The value as the option's number; -1, with one error entry naming the option, the value and the range
// ("Command line option -frames: "ten" is not a frame count (a whole number from 0 to 100000000)"), when
// it is empty (the option has no value), not a whole number or outside the range.
long long ReadWholeNumberOption(const WholeNumberOption& option, const core::string& value,
                                OptionSource source = OptionSource::CommandLine);
