#include "Classes/FrameDriver/PlayerRenderingAPI.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"

namespace PlayerRenderingAPICpp
{
bool s_Selected = false;
// The controller's source file as the platform shell names it in its assertion texts.
constexpr const char* kControllerFile = "Classes/QuarnAppController+Rendering";
} // namespace PlayerRenderingAPICpp

RenderingAPI SelectPlayerRenderingAPI(const int32_t* engineRenderers, size_t count,
                                      const RenderingAPICreators& creators)
{
    using namespace PlayerRenderingAPICpp;
    if (s_Selected)
        LogWithMode(kLogAssert, "[QuarnAppController selectRenderingApi] called twice", kControllerFile, 142);
    RenderingAPI preferred[3];
    const size_t preferredCount = PreferredRenderingAPIs(engineRenderers, count, preferred);
    const RenderingAPI selected = SelectRenderingAPI(preferred, preferredCount, creators);
    s_Selected = true;
    return selected;
}

RenderingAPI GetPlayerRenderingAPI()
{
    using namespace PlayerRenderingAPICpp;
    QUARN_LOG_RETURN_IF(!s_Selected, kRenderingAPINone, kLogAssert,
                        "[QuarnAppController renderingAPI] called before [QuarnAppController selectRenderingApi]",
                        kControllerFile, 148);
    return GetSelectedRenderingAPI();
}

void ResetPlayerRenderingAPI()
{
    PlayerRenderingAPICpp::s_Selected = false;
    ResetRenderingAPISelection();
}
