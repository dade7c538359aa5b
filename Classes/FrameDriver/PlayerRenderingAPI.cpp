/*
 * Chooses the rendering API by putting the build's renderer numbers in order of preference and
 * trying them with the given creators; the object remembers only that a choice ran, while the
 * selection functions keep the result.
 */
#include "Classes/FrameDriver/PlayerRenderingAPI.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"

namespace PlayerRenderingAPICpp
{
// The controller's source file as the platform shell names it in its assertion texts.
constexpr const char* kControllerFile = "Classes/QuarnAppController+Rendering";
} // namespace PlayerRenderingAPICpp

RenderingAPI PlayerRenderingAPI::Select(const int32_t* engineRenderers, size_t count,
                                        const RenderingAPICreators& creators)
{
    using namespace PlayerRenderingAPICpp;
    if (m_Selected)
        LogWithMode(kLogAssert, "[QuarnAppController selectRenderingApi] called twice", kControllerFile, 142);
    RenderingAPI preferred[3];
    const size_t preferredCount = PreferredRenderingAPIs(engineRenderers, count, preferred);
    const RenderingAPI selected = SelectRenderingAPI(preferred, preferredCount, creators);
    // Set even when nothing could be created, so Get then returns without a report and another
    // Select counts as the second.
    m_Selected = true;
    return selected;
}

RenderingAPI PlayerRenderingAPI::Get() const
{
    using namespace PlayerRenderingAPICpp;
    QUARN_LOG_RETURN_IF(!m_Selected, kRenderingAPINone, kLogAssert,
                        "[QuarnAppController renderingAPI] called before [QuarnAppController selectRenderingApi]",
                        kControllerFile, 148);
    return GetSelectedRenderingAPI();
}

void PlayerRenderingAPI::Reset()
{
    // Both are cleared together, so a new choice starts without the old result.
    m_Selected = false;
    ResetRenderingAPISelection();
}
