/*
 * Saves the pixels of requested frames as image files. Before a present, ExpectPresentedFrame puts
 * the frame's number in m_Expected; the presenting thread gives the pixels to TakePresentedFrame,
 * and CaptureFrame collects them, or reads the back buffer when none came. m_Next walks the sorted
 * requests on the main thread, while the atomic m_Expected and the mutex-guarded pixels are what
 * the two threads share. Pixels travel as RGBA rows from the top until WriteFrame converts them
 * for the encoder.
 */
#include "Classes/FrameDriver/FrameCapture.h"

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// width and height are set before the read is tried, so they can hold the screen's size even when
// the result is false. The active render texture is reset and not put back.
bool ReadDeviceBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (!IsGfxDevice() || screen == nullptr)
        return false;
    width = screen->GetWidth();
    height = screen->GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    RenderTexture::SetActive(nullptr);
    // Computed in size_t, so that the product with the height below does not overflow 32 bits. A
    // width of 1920 gives rows of 7680 bytes without padding.
    const size_t row = static_cast<size_t>(width) * 4u;
    rgba.assign(row * static_cast<size_t>(height), 0);
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = width;
    image.height = height;
    image.rowPitch = static_cast<int32_t>(row);
    image.data = rgba.data();
    if (!GetGfxDevice().ReadbackImage(0, 0, width, height, image))
        return false;
    // GL's rows start at the bottom.
    std::vector<uint8_t> swap(row);
    // Rows are swapped in pairs from the outside in: with a height of 5, rows 0 and 4, then 1 and
    // 3, while row 2 stays in place.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = rgba.data() + row * static_cast<size_t>(top);
        uint8_t* b = rgba.data() + row * static_cast<size_t>(bottom);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

namespace FrameCaptureCpp
{
// JPEG frames: a quality that keeps the flat areas and edges of a frame clean.
constexpr uint32_t kFrameJPGQuality = 90;
// PNG frames keep zlib level 6 and the Sub filter: equal pixels give the bytes earlier runs wrote.
constexpr PNGWriteSettings kFramePNGSettings{6, PNGRowFilter::Sub};
} // namespace FrameCaptureCpp

bool FrameCapture::WriteFrame(const ScreenshotRequest& request, const std::vector<uint8_t>& rgba, int32_t width,
                              int32_t height)
{
    using namespace FrameCaptureCpp;
    // The frame as an engine image: RGB24 (frames have no alpha to keep), bottom row first.
    Image frame(width, height, kTexFormatRGB24, kMemTempAlloc);
    // ImageReference holds a mutable pointer, hence the cast; the caller's pixels serve here only
    // as the blit's source.
    const ImageReference top{kTexFormatRGBA32, width, height, width * 4, const_cast<uint8_t*>(rgba.data())};
    BlitterBlitFlipped(top, frame.GetReference(), kBlitModeCopy);
    const uint32_t flags = request.format == TextureEncodeFormat::JPG ? kFrameJPGQuality : 0;
    return WriteImageFile(request.path.c_str(), frame.GetReference(), request.format, flags, kFramePNGSettings);
}

void FrameCapture::SetRequests(const std::vector<ScreenshotRequest>& requests)
{
    m_Requests = requests;
    // The sort lets m_Next find the next request without a search. It has to be stable to keep
    // requests for the same frame in the order given.
    std::stable_sort(m_Requests.begin(), m_Requests.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.frame < b.frame; });
    m_Next = 0;
    m_Saved = 0;
    m_Failed = false;
    m_Expected = 0;
    std::lock_guard<std::mutex> lock(m_HandedOverMutex);
    // Frames count from 1, so 0 stands for no frame, here as in m_Expected. Clearing both keeps
    // pixels of an earlier run from answering a new request.
    m_HandedOverFrame = 0;
    m_HandedOver.clear();
}

bool FrameCapture::ExpectPresentedFrame(int64_t frame)
{
    // The requests are looked at here, on the main thread; the present side sees only the number
    // stored in m_Expected. An unwanted frame stores 0, which also withdraws an earlier
    // expectation.
    const bool wanted = WantsFrame(frame);
    m_Expected = wanted ? frame : 0;
    return wanted;
}

void FrameCapture::TakePresentedFrame(std::vector<uint8_t>&& rgba, int32_t width, int32_t height)
{
    // The exchange reads and clears in one step, so one expectation is met by one present at most.
    // A second call finds 0 and returns with its pixels unused.
    const int64_t frame = m_Expected.exchange(0);
    if (frame == 0)
        return;
    std::lock_guard<std::mutex> lock(m_HandedOverMutex);
    m_HandedOverFrame = frame;
    m_HandedOver = std::move(rgba);
    m_HandedOverWidth = width;
    m_HandedOverHeight = height;
}

bool FrameCapture::TakeHandedOver(int64_t frame, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height)
{
    std::lock_guard<std::mutex> lock(m_HandedOverMutex);
    // On a mismatch the outputs stay untouched, and the caller can still fill them from the back
    // buffer.
    if (m_HandedOverFrame != frame)
        return false;
    rgba = std::move(m_HandedOver);
    width = m_HandedOverWidth;
    height = m_HandedOverHeight;
    m_HandedOverFrame = 0;
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    m_HandedOver.clear();
    return true;
}

void FrameCapture::CaptureFrame(int64_t frame)
{
    if (m_Next >= m_Requests.size() || m_Requests[m_Next].frame != frame)
        return;
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    // A frame that was not presented (drawn and not shown) is read from the back buffer.
    m_Expected = 0;
    const BackBufferReader reader = m_Reader != nullptr ? m_Reader : &ReadDeviceBackBuffer;
    // The handed-over pixels come first, and the reader runs only without them. A present of this
    // frame has to be over by now, or its pixels are missed. The single result serves every
    // request for the frame.
    const bool read = TakeHandedOver(frame, rgba, width, height) || reader(rgba, width, height);
    for (; m_Next < m_Requests.size() && m_Requests[m_Next].frame == frame; ++m_Next)
    {
        const ScreenshotRequest& request = m_Requests[m_Next];
        if (!read)
        {
            ErrorString(Format("-screenshot: frame %lld could not be read from the graphics device, \"%s\" was not "
                               "written",
                               static_cast<long long>(frame), request.path.c_str())
                            .c_str());
            m_Failed = true;
            continue;
        }
        if (!WriteFrame(request, rgba, width, height))
        {
            m_Failed = true;
            continue;
        }
        ++m_Saved;
        printf("Saved frame %lld to %s (%d x %d)\n", static_cast<long long>(frame), request.path.c_str(), width,
               height);
    }
}

bool FrameCapture::Finish(int64_t framesRun)
{
    // m_Next ends past the last request, so a second call logs nothing more and gives the same
    // result.
    for (; m_Next < m_Requests.size(); ++m_Next)
    {
        ErrorString(Format("-screenshot: frame %lld was not reached (the run ended after %lld frames)",
                           static_cast<long long>(m_Requests[m_Next].frame), static_cast<long long>(framesRun))
                        .c_str());
        m_Failed = true;
    }
    return !m_Failed;
}
