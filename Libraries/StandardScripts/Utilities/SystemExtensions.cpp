/*
 * Turns 100 ns clock ticks into seconds, in two separate timings. Mark and SecondsSinceMark work
 * on the local clock through NowSeconds, while SecondsSince and SecondsSinceStart read UTC, so
 * values from the two groups must not be mixed.
 */
#include "Libraries/StandardScripts/Utilities/SystemExtensions.h"

#include "StandIns/ScriptRuntime/Encoding.h"

namespace Ostrevan
{
namespace SystemExtensionsCpp
{
constexpr double kSecondsPerTick = 1e-7;
} // namespace SystemExtensionsCpp

double SystemExtensions::NowSeconds()
{
    return static_cast<double>(System::DateTime::get_Now().get_Ticks()) * SystemExtensionsCpp::kSecondsPerTick;
}

double SystemExtensions::SecondsSince(System::DateTime time)
{
    return static_cast<double>(System::DateTime::get_UtcNow().get_Ticks() - time.get_Ticks()) *
           SystemExtensionsCpp::kSecondsPerTick;
}

double SystemExtensions::Mark()
{
    s_Mark = NowSeconds();
    return s_Mark;
}

double SystemExtensions::SecondsSinceMark()
{
    return NowSeconds() - s_Mark;
}

double SystemExtensions::SecondsSinceStart()
{
    const int64_t now = System::DateTime::get_UtcNow().get_Ticks();
    // The first call sets the reference and so returns 0; later calls measure from it.
    if (!s_Started)
    {
        s_StartTicks = now;
        s_Started = true;
    }
    // Subtracting as integers first keeps single ticks: a count near 6.4e17 as a double moves in
    // steps of 128 ticks. A difference of 25,000,000 gives 2.5.
    return static_cast<double>(now - s_StartTicks) * SystemExtensionsCpp::kSecondsPerTick;
}

ScriptRuntime::Ref<System::IO::MemoryStream> SystemExtensions::ToStream(ScriptRuntime::Ref<System::String> text)
{
    if (text.IsNull())
        ScriptRuntime::ThrowNullReference();
    return ScriptRuntime::New<System::IO::MemoryStream>(System::Text::Encoding::get_UTF8()->GetBytes(text), true);
}
} // namespace Ostrevan
