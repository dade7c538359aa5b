#pragma once
// The frames "-screenshot <frame> <file>" asks for, saved as PNG, JPEG or TGA files (8-bit RGB, by the
// image conversion module). Where the main display presents its own surface, its system buffer is read at
// present by the thread that presents it (the graphics worker when threaded) and handed over
// (TakePresentedFrame); otherwise the back buffer is read right after the rendering step. Each saved frame
// prints "Saved frame F to <file> (W x H)"; a failed read or write logs one error, the run goes on, and the
// capture reports the failure, as it does for a requested frame the run never reached.
// Threads: main thread, but for the present side (IsPresentedFrameWanted, TakePresentedFrame).
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class FrameCapture
{
public:
    // The back buffer as RGBA8, top row first; false when it cannot be read.
    using BackBufferReader = bool (*)(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

    // Keeps the requests in frame order (equal frames in the order given) and forgets earlier ones.
    void SetRequests(const std::vector<ScreenshotRequest>& requests);
    bool HasRequests() const { return !m_Requests.empty(); }
    // Frame `frame` (counted from 1) was drawn: saves every request for it.
    void CaptureFrame(int64_t frame);
    // After the last frame: an error for each request the run did not reach. False when a request
    // was not reached or its frame could not be saved.
    bool Finish(int64_t framesRun);
    bool HasFailed() const { return m_Failed; }
    size_t GetSavedCount() const { return m_Saved; }

    // The reader CaptureFrame uses (the graphics device's back buffer by default; tests set others).
    void SetBackBufferReader(BackBufferReader reader) { m_Reader = reader; }

    // Whether a request asks for frame `frame`.
    bool WantsFrame(int64_t frame) const { return m_Next < m_Requests.size() && m_Requests[m_Next].frame == frame; }
    // Right before frame `frame` is presented (no earlier present still to run): when a request asks
    // for it, the present is to hand its pixels over. False when no request wants the frame.
    bool ExpectPresentedFrame(int64_t frame);
    // The present side: whether the frame being presented is wanted, and its pixels (RGBA8, top row
    // first), kept for CaptureFrame of that frame.
    bool IsPresentedFrameWanted() const { return m_Expected.load() != 0; }
    void TakePresentedFrame(std::vector<uint8_t>&& rgba, int32_t width, int32_t height);

private:
    // The presented pixels of `frame`, when they were handed over (and forgotten then).
    bool TakeHandedOver(int64_t frame, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

    // Encodes the frame in the request's format and replaces its file; false (logged) on failure.
    static bool WriteFrame(const ScreenshotRequest& request, const std::vector<uint8_t>& rgba, int32_t width,
                           int32_t height);

    std::vector<ScreenshotRequest> m_Requests;
    size_t m_Next = 0; // the first request still to capture
    size_t m_Saved = 0;
    bool m_Failed = false;
    BackBufferReader m_Reader = nullptr;
    std::atomic<int64_t> m_Expected{0}; // the frame whose present is to hand its pixels over
    std::mutex m_HandedOverMutex;
    int64_t m_HandedOverFrame = 0;
    std::vector<uint8_t> m_HandedOver;
    int32_t m_HandedOverWidth = 0;
    int32_t m_HandedOverHeight = 0;
};

// The graphics device's back buffer (the default reader).
bool ReadDeviceBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
