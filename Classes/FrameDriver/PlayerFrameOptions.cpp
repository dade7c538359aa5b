#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Logging/Sink/Format.h"

#include <cerrno>
#include <cstdlib>

namespace PlayerFrameOptionsCpp
{
// About nineteen days of frames at 60 per second: a larger count is a typing mistake.
constexpr long long kMaximumFrames = 100000000;
} // namespace PlayerFrameOptionsCpp

bool ReadPlayerFrameOptions(PlayerFrameOptions& options)
{
    options = PlayerFrameOptions();
    if (!HasARGV("frames"))
        return true;
    const core::string value = GetFirstValueForARGV("frames");
    char* end = nullptr;
    errno = 0;
    const long long frames = value.empty() ? -1 : strtoll(value.c_str(), &end, 10);
    QUARN_FAIL_RETURN_IF(
        value.empty() || errno != 0 || end == nullptr || *end != '\0' || frames < 0 ||
            frames > PlayerFrameOptionsCpp::kMaximumFrames,
        false,
        Format("Command line option -frames: \"%s\" is not a frame count (a whole number from 0 to %lld)",
               value.c_str(), PlayerFrameOptionsCpp::kMaximumFrames)
            .c_str());
    options.mode = FrameDriverMode::Stepped;
    options.frameCount = frames;
    return true;
}
