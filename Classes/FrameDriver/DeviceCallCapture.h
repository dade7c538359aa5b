#pragma once
// The frames "-record-device-calls <frame> <file>" asks for: each such frame's device work, from its start
// to its present, written as a neutral call list, one entry a line, the frame's device statistics last
// (Runtime/GfxDeviceMetal/DeviceCallList.h); the OpenGL ES run and the Metal stand-in's give the same list
// where the devices agree. It records with the device on the main thread ("-force-gfx-direct"); each list
// prints "Saved device calls of frame F to <file> (N entries)". A frame without a recording device or an
// unwritable file logs one error and the run goes on; Finish reports the failure, as it does for a
// requested frame the run never reached. Threads: main thread.
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace DeviceComparison
{
class FrameCallRecorder;
}

class DeviceCallCapture
{
public:
    DeviceCallCapture();
    DeviceCallCapture(const DeviceCallCapture&) = delete;
    DeviceCallCapture& operator=(const DeviceCallCapture&) = delete;
    ~DeviceCallCapture();

    // Keeps the requests in frame order and forgets earlier ones.
    void SetRequests(const std::vector<DeviceCallsRequest>& requests);
    // Before frame `frame` (counted from 1) runs: starts recording when a request asks for it.
    void BeforeFrame(int64_t frame);
    // After the frame's present: writes the list of every request for it.
    void AfterFrame(int64_t frame);
    // After the last frame: false when a request was not reached or its list not written.
    bool Finish(int64_t framesRun);
    size_t GetSavedCount() const { return m_Saved; }

private:
    std::vector<DeviceCallsRequest> m_Requests;
    size_t m_Next = 0;
    size_t m_Saved = 0;
    bool m_Failed = false;
    std::unique_ptr<DeviceComparison::FrameCallRecorder> m_Recorder;
};
