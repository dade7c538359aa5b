#include "Modules/Audio/Public/AudioKitCheck.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"

namespace AudioKitCheckCpp
{
// Where every such report is filed, whoever made the call.
constexpr const char* kCheckFile = "./Modules/Audio/Public/sound/SoundChannel";
constexpr int kCheckLine = 15;

// The kit's text of a result (parenthesised: the log's ErrorString macro shares the name).
inline const char* KitErrorText(AudioKit::Result result)
{
    return (AudioKit::ErrorString)(result);
}
} // namespace AudioKitCheckCpp

AudioKit::Result ReportFailedKitCall(AudioKit::Result result, const char* callText, const char* file, int line)
{
    using AudioKitCheckCpp::KitErrorText;
    QUARN_LOG_RETURN_IF(result != AudioKit::kResultOk, result, kModeError,
                        Format("%s(%d) : Error executing %s (%s)", file, line, callText, KitErrorText(result)).c_str(),
                        AudioKitCheckCpp::kCheckFile, AudioKitCheckCpp::kCheckLine);
    return result;
}
