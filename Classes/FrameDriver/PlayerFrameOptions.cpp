/*
 * Turns the command line into one PlayerFrameOptions value and refuses the whole set at the first
 * bad option. ReadPlayerFrameOptions takes the frame count first, because it bounds the frame
 * numbers that ReadScreenshots, ReadScaledCapture and ReadDeviceCalls accept, and then the font
 * atlas and sound files. Values gather in a local object that reaches the caller only after the
 * last check. Numbers go through ReadWholeNumberOption, where -1 means refused and already logged.
 * File paths are checked through their folder, which looks at the file system but creates nothing.
 */
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace PlayerFrameOptionsCpp
{
// About nineteen days of frames at 60 per second: a larger count is a typing mistake.
constexpr long long kMaximumFrames = 100000000;

// The folder part of a path: "." for a bare file name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at index 0 puts the file in the root, where substr(0, 0) would give an empty path
    // that stat refuses. "/a.png" gives "/" and "out/a.png" gives "out".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creating a file takes both write and search permission on its folder, so W_OK and X_OK are asked
// together. stat follows links, so a link to a folder counts as one. The answer describes the
// moment of the call and reserves nothing.
bool IsWritableFolder(const std::string& folder)
{
    struct stat status = {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// The format a frame file's extension names; false for an extension the frames are not written in.
bool FormatOfFrameFile(const std::string& path, TextureEncodeFormat& format)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "run.1/frame" has its last dot at 3
    // and its slash at 5, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and a plain char above 127 can be negative.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Extension
    {
        const char* name;
        TextureEncodeFormat format;
    };
    static constexpr Extension kExtensions[] = {{"png", TextureEncodeFormat::PNG},
                                                {"jpg", TextureEncodeFormat::JPG},
                                                {"jpeg", TextureEncodeFormat::JPG},
                                                {"tga", TextureEncodeFormat::TGA}};
    // The format is written only on a match, so the caller's value is untouched when the result is
    // false. A name ending in a dot leaves an empty extension, which matches no row.
    for (const Extension& known : kExtensions)
        if (extension == known.name)
        {
            format = known.format;
            return true;
        }
    return false;
}

// Appends one request per occurrence; an absent option is a success that adds nothing. lastFrame
// is inclusive. A refusal can leave earlier occurrences in the list, which the caller then
// discards together with its local options. Frames are not compared with each other, so two
// requests may name the same one.
bool ReadScreenshots(int64_t lastFrame, std::vector<ScreenshotRequest>& requests)
{
    const std::vector<dynamic_array<core::string>> occurrences = GetValuesForEveryARGV("screenshot");
    if (occurrences.empty())
        return true;
    QUARN_FAIL_RETURN_IF(HasARGV("nographics"), false,
                         "Command line option -screenshot: -screenshot needs the OpenGL ES device, which "
                         "-nographics turns off");
    for (const dynamic_array<core::string>& values : occurrences)
    {
        // The occurrence may have no values at all, so the text to quote is picked with a guard.
        // Indexing values[0] and values[1] further down relies on the size test that follows.
        const core::string given = values.empty() ? core::string("") : values[0];
        QUARN_FAIL_RETURN_IF(values.size() != 2, false,
                             Format("Command line option -screenshot: \"%s\" is not a frame and a file "
                                    "(-screenshot <frame> <file>)",
                                    given.c_str())
                                 .c_str());
        // The range starts at 1, so a negative result can only be a refusal, and its error entry
        // is already written.
        const long long frame = ReadWholeNumberOption({"screenshot", "a frame number", 1, lastFrame}, values[0]);
        if (frame < 0)
            return false;
        const std::string path = values[1].c_str();
        QUARN_FAIL_RETURN_IF(!IsWritableFolder(FolderOf(path)), false,
                             Format("Command line option -screenshot: \"%s\" cannot be written (its folder does not "
                                    "exist or is not writable)",
                                    path.c_str())
                                 .c_str());
        // This starting value is never stored as it is: FormatOfFrameFile either overwrites it or
        // makes the function return false.
        TextureEncodeFormat format = TextureEncodeFormat::PNG;
        QUARN_FAIL_RETURN_IF(!FormatOfFrameFile(path, format), false,
                             Format("Command line option -screenshot: \"%s\" is not a PNG, JPEG or TGA file name "
                                    "(frames are written as the extension .png, .jpg, .jpeg or .tga names; EXR is "
                                    "for HDR images)",
                                    path.c_str())
                                 .c_str());
        requests.push_back(ScreenshotRequest{frame, path, format});
    }
    return true;
}
// Works as ReadScreenshots does, but takes any file name, since the call list is not an image and
// has no format to derive from the extension.
bool ReadDeviceCalls(int64_t lastFrame, std::vector<DeviceCallsRequest>& requests)
{
    const std::vector<dynamic_array<core::string>> occurrences = GetValuesForEveryARGV("record-device-calls");
    if (occurrences.empty())
        return true;
    QUARN_FAIL_RETURN_IF(HasARGV("nographics"), false,
                         "Command line option -record-device-calls: -record-device-calls needs the OpenGL ES or "
                         "the Metal device, which -nographics turns off");
    for (const dynamic_array<core::string>& values : occurrences)
    {
        const core::string given = values.empty() ? core::string("") : values[0];
        QUARN_FAIL_RETURN_IF(values.size() != 2, false,
                             Format("Command line option -record-device-calls: \"%s\" is not a frame and a file "
                                    "(-record-device-calls <frame> <file>)",
                                    given.c_str())
                                 .c_str());
        const long long frame =
            ReadWholeNumberOption({"record-device-calls", "a frame number", 1, lastFrame}, values[0]);
        if (frame < 0)
            return false;
        const std::string path = values[1].c_str();
        QUARN_FAIL_RETURN_IF(!IsWritableFolder(FolderOf(path)), false,
                             Format("Command line option -record-device-calls: \"%s\" cannot be written (its folder "
                                    "does not exist or is not writable)",
                                    path.c_str())
                                 .c_str());
        requests.push_back(DeviceCallsRequest{frame, path});
    }
    return true;
}

// The capture's sizes: a side of the requested image, the supersampling factor (the scaler's inspector
// range) and the rendered side, which the texture sizes of OpenGL ES devices keep to.
constexpr long long kMaximumCaptureSide = 8192;
constexpr long long kMaximumCaptureFactor = 4;
constexpr long long kMaximumRenderedSide = 16384;

// Fills the request only after all five values have passed, so it stays empty both when the option
// is absent (true) and when it is refused (false).
bool ReadScaledCapture(int64_t lastFrame, std::optional<ScaledCaptureRequest>& request)
{
    if (!HasARGV("capture"))
        return true;
    QUARN_FAIL_RETURN_IF(HasARGV("nographics"), false,
                         "Command line option -capture: -capture needs the OpenGL ES device, which -nographics "
                         "turns off");
    const dynamic_array<core::string> values = GetValuesForARGV("capture");
    const core::string given = values.empty() ? core::string("") : values[0];
    QUARN_FAIL_RETURN_IF(values.size() != 5, false,
                         Format("Command line option -capture: \"%s\" is not a frame, a file, a width, a height and "
                                "a factor (-capture <frame> <file> <width> <height> <factor>)",
                                given.c_str())
                             .c_str());
    ScaledCaptureRequest read;
    read.frame = ReadWholeNumberOption({"capture", "a frame number", 1, lastFrame}, values[0]);
    if (read.frame < 0)
        return false;
    read.path = values[1].c_str();
    QUARN_FAIL_RETURN_IF(!IsWritableFolder(FolderOf(read.path)), false,
                         Format("Command line option -capture: \"%s\" cannot be written (its folder does not exist "
                                "or is not writable)",
                                read.path.c_str())
                             .c_str());
    // The format is compared only after FormatOfFrameFile succeeded and set it. "shot.jpg" is a
    // known frame format and still refused here; "shot.PNG" passes, because the extension is
    // lowered first.
    TextureEncodeFormat format = TextureEncodeFormat::JPG;
    QUARN_FAIL_RETURN_IF(!FormatOfFrameFile(read.path, format) || format != TextureEncodeFormat::PNG, false,
                         Format("Command line option -capture: \"%s\" is not a PNG file name (captures are written "
                                "as PNG)",
                                read.path.c_str())
                             .c_str());
    const long long width = ReadWholeNumberOption({"capture", "a capture width", 1, kMaximumCaptureSide}, values[2]);
    // A refused number passes its -1 down the chain and the later numbers are not read, so one bad
    // value gives one error entry. A width of "0" makes width, height and factor all -1, and the
    // single test on factor catches it.
    const long long height =
        width < 0 ? -1 : ReadWholeNumberOption({"capture", "a capture height", 1, kMaximumCaptureSide}, values[3]);
    const long long factor =
        height < 0 ? -1
                   : ReadWholeNumberOption({"capture", "a supersampling factor", 1, kMaximumCaptureFactor}, values[4]);
    if (factor < 0)
        return false;
    // Each number can be in range while the product is not: 5000 x 100 at factor 4 would render
    // 20000 pixels wide and is refused, while 8192 at factor 2 gives exactly 16384 and passes. The
    // largest product is 32768, so it cannot overflow.
    QUARN_FAIL_RETURN_IF(width * factor > kMaximumRenderedSide || height * factor > kMaximumRenderedSide, false,
                         Format("Command line option -capture: %lld x %lld at factor %lld renders above %lld pixels "
                                "a side",
                                width, height, factor, kMaximumRenderedSide)
                             .c_str());
    // The ranges checked above (8192, 8192 and 4) make these narrowing casts lossless.
    read.width = static_cast<int32_t>(width);
    read.height = static_cast<int32_t>(height);
    read.factor = static_cast<int32_t>(factor);
    request = read;
    return true;
}
} // namespace PlayerFrameOptionsCpp

// Takes the path of the file, not of the folder: "out/a.wav" tests "out", but "out" alone tests
// ".". The file itself need not exist.
bool CanWriteFileIn(const std::string& path)
{
    using namespace PlayerFrameOptionsCpp;
    return IsWritableFolder(FolderOf(path));
}

// The first problem found is the one returned, with the tests on the text before those that ask
// the file system. The empty path must be caught first, because FolderOf would turn it into "."
// and the folder test could then pass.
AudioFileProblem CheckAudioFilePath(const std::string& path)
{
    struct stat status = {};
    if (path.empty())
        return AudioFileProblem::NoPath;
    // The size of the kit's field includes the terminating zero, so a path of exactly that many
    // bytes is already too long. The length is in bytes, not characters.
    if (path.size() >= sizeof(AudioKit::AudioKitSettings::wavPath))
        return AudioFileProblem::TooLong;
    if (!CanWriteFileIn(path))
        return AudioFileProblem::FolderNotWritable;
    // A failing stat is no problem here: the file usually does not exist yet. An existing regular
    // file passes too.
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return AudioFileProblem::IsFolder;
    return AudioFileProblem::None;
}

// The -1 for a refusal cannot be confused with a real value only as long as the option's lowest is
// 0 or more.
long long ReadWholeNumberOption(const WholeNumberOption& option, const core::string& value, OptionSource source)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look refused.
    errno = 0;
    const long long number = value.empty() ? -1 : strtoll(value.c_str(), &end, 10);
    // The whole text must be used up: "12x" stops at the x and "ten" stops at its first letter, so
    // both are refused. A number too large for long long is caught by errno, before the range is
    // looked at.
    const bool read = !value.empty() && errno == 0 && end != nullptr && *end == '\0';
    QUARN_FAIL_RETURN_IF(!read || number < option.lowest || number > option.highest, -1,
                         Format("%s%s: \"%s\" is not %s (a whole number from %lld to %lld)",
                                source == OptionSource::CommandLine ? "Command line option -" : "boot.config option ",
                                option.name, value.c_str(), option.what, option.lowest, option.highest)
                             .c_str());
    return number;
}

bool ReadPlayerFrameOptions(PlayerFrameOptions& options)
{
    using namespace PlayerFrameOptionsCpp;
    // Clearing the caller's value first means that a false return leaves defaults, not the results
    // of an earlier call.
    options = PlayerFrameOptions();
    PlayerFrameOptions read;
    if (HasARGV("frames"))
    {
        const long long frames =
            ReadWholeNumberOption({"frames", "a frame count", 0, kMaximumFrames}, GetFirstValueForARGV("frames"));
        // Zero is a valid count and gives a stepped run without frames, so only negative results
        // are refusals.
        if (frames < 0)
            return false;
        read.mode = FrameDriverMode::Stepped;
        read.frameCount = frames;
    }
    // Without "-frames" the count is still -1, so the general maximum becomes the last frame
    // allowed. With "-frames 120" a request for frame 121 is refused; with "-frames 0" the range
    // is 1 to 0 and no frame passes. The first reader that fails stops the others.
    if (!ReadScreenshots(read.frameCount >= 0 ? read.frameCount : kMaximumFrames, read.screenshots) ||
        !ReadScaledCapture(read.frameCount >= 0 ? read.frameCount : kMaximumFrames, read.scaledCapture) ||
        !ReadDeviceCalls(read.frameCount >= 0 ? read.frameCount : kMaximumFrames, read.deviceCalls))
        return false;
    if (HasARGV("save-font-atlas"))
    {
        const std::string path = GetFirstValueForARGV("save-font-atlas").c_str();
        // Has to come before the folder test, since an empty path would be looked up as the
        // current folder.
        QUARN_FAIL_RETURN_IF(path.empty(), false,
                             "Command line option -save-font-atlas: no file (-save-font-atlas <file>)");
        QUARN_FAIL_RETURN_IF(!IsWritableFolder(FolderOf(path)), false,
                             Format("Command line option -save-font-atlas: \"%s\" cannot be written (its folder does "
                                    "not exist or is not writable)",
                                    path.c_str())
                                 .c_str());
        read.fontAtlasPath = path;
    }
    if (HasARGV("audio-wav"))
    {
        const std::string path = GetFirstValueForARGV("audio-wav").c_str();
        // Each problem value has its own message below. A value added to AudioFileProblem without
        // a branch here would be taken as a good path.
        const AudioFileProblem problem = CheckAudioFilePath(path);
        QUARN_FAIL_RETURN_IF(problem == AudioFileProblem::NoPath, false,
                             "Command line option -audio-wav: no file (-audio-wav <file>)");
        QUARN_FAIL_RETURN_IF(problem == AudioFileProblem::TooLong, false,
                             Format("Command line option -audio-wav: \"%s\" is longer than the audio kit's %zu bytes "
                                    "of a file name",
                                    path.c_str(), sizeof(AudioKit::AudioKitSettings::wavPath) - 1)
                                 .c_str());
        QUARN_FAIL_RETURN_IF(problem == AudioFileProblem::FolderNotWritable, false,
                             Format("Command line option -audio-wav: \"%s\" cannot be written (its folder does not "
                                    "exist or is not writable)",
                                    path.c_str())
                                 .c_str());
        QUARN_FAIL_RETURN_IF(problem == AudioFileProblem::IsFolder, false,
                             Format("Command line option -audio-wav: \"%s\" is a folder, not a file", path.c_str())
                                 .c_str());
        read.audioWavPath = path;
    }
    options = std::move(read);
    return true;
}
