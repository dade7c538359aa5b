#include "StandIns/GLES/RenderingAPISelection.h"

#include "Runtime/Logging/LogAssert.h"
#include "StandIns/GLES/GLESContext.h"

namespace RenderingAPISelectionDetail
{
RenderingAPI s_Selected = kRenderingAPINone;
GLESContext* s_SelectionContext = nullptr;
bool s_MetalReported = false;

bool CreateNoMetalDevice()
{
    if (!s_MetalReported)
    {
        s_MetalReported = true;
        LogString("Metal is not available on this host; trying the next rendering API");
    }
    return false;
}

GLESContext* CreateGLESContext(int version)
{
    return GLESContext::Create(version);
}
} // namespace RenderingAPISelectionDetail

RenderingAPICreators DefaultRenderingAPICreators()
{
    RenderingAPICreators creators;
    creators.createMetalDevice = &RenderingAPISelectionDetail::CreateNoMetalDevice;
    creators.createGLESContext = &RenderingAPISelectionDetail::CreateGLESContext;
    return creators;
}

size_t PreferredRenderingAPIs(const int32_t* engineRenderers, size_t count, RenderingAPI out[3])
{
    // Only the first three entries count: an unusable code among them shortens the list rather
    // than letting a later entry move up.
    size_t written = 0;
    const size_t considered = count < 3 ? count : 3;
    for (size_t i = 0; i < considered; ++i)
    {
        switch (engineRenderers[i])
        {
        case 8:
            out[written++] = kRenderingAPIOpenGLES2;
            break;
        case 11:
            out[written++] = kRenderingAPIOpenGLES3;
            break;
        case 16:
            out[written++] = kRenderingAPIMetal;
            break;
        default:
            break;
        }
    }
    if (written == 0)
        out[written++] = kRenderingAPIOpenGLES2;
    return written;
}

RenderingAPI SelectRenderingAPI(const RenderingAPI* apis, size_t count, const RenderingAPICreators& creators)
{
    using namespace RenderingAPISelectionDetail;
    ResetRenderingAPISelection();
    for (size_t i = 0; i < count; ++i)
    {
        const RenderingAPI api = apis[i];
        if (api == kRenderingAPIMetal)
        {
            if (creators.createMetalDevice != nullptr && creators.createMetalDevice())
            {
                s_Selected = api;
                return api;
            }
        }
        else if (api == kRenderingAPIOpenGLES2 || api == kRenderingAPIOpenGLES3)
        {
            GLESContext* context = creators.createGLESContext != nullptr ? creators.createGLESContext(api) : nullptr;
            if (context != nullptr)
            {
                s_SelectionContext = context;
                s_Selected = api;
                return api;
            }
        }
    }
    ErrorString("No rendering API could be created");
    return kRenderingAPINone;
}

RenderingAPI GetSelectedRenderingAPI()
{
    return RenderingAPISelectionDetail::s_Selected;
}

GLESContext* GetSelectionGLESContext()
{
    return RenderingAPISelectionDetail::s_SelectionContext;
}

void ResetRenderingAPISelection()
{
    using namespace RenderingAPISelectionDetail;
    GLESContext::Release(s_SelectionContext);
    s_SelectionContext = nullptr;
    s_Selected = kRenderingAPINone;
}
