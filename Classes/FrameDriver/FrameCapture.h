#pragma once
// The frames "-screenshot <frame> <file>" asks for, saved as PNG, JPEG or TGA files (the request's
// format). The capture runs right after the rendering step (FinishFrameRendering), before the present:
// the back buffer is read through the graphics device on the main thread (a threaded device reads on
// its worker and waits) and encoded as 8-bit RGB by the image conversion module. Each saved frame prints
// "Saved frame F to <file> (W x H)". A failed read or write logs one error and the run goes on; the
// capture then reports the failure, and so does a requested frame the run never reached.
//
// Threads: main thread.
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include <cstddef>
#include <cstdint>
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

private:
    // Encodes the frame in the request's format and replaces its file; false (logged) on failure.
    static bool WriteFrame(const ScreenshotRequest& request, const std::vector<uint8_t>& rgba, int32_t width,
                           int32_t height);

    std::vector<ScreenshotRequest> m_Requests;
    size_t m_Next = 0; // the first request still to capture
    size_t m_Saved = 0;
    bool m_Failed = false;
    BackBufferReader m_Reader = nullptr;
};

// The graphics device's back buffer (the default reader).
bool ReadDeviceBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
