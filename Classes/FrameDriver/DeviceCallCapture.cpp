/*
 * Writes the graphics device's calls during requested frames to text files. SetRequests sorts the
 * requests and m_Next walks them once: BeforeFrame starts the recorder, AfterFrame ends it and
 * writes the list, and Finish reports the requests left over. Frames have to come in rising order,
 * with both calls around each requested one, because m_Next moves on only at an exact match.
 */
#include "Classes/FrameDriver/DeviceCallCapture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/DeviceCallList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstdio>

DeviceCallCapture::DeviceCallCapture() : m_Recorder(std::make_unique<DeviceComparison::FrameCallRecorder>()) {}

// Defined here because the header only declares FrameCallRecorder, and unique_ptr needs the
// complete type to delete it.
DeviceCallCapture::~DeviceCallCapture() = default;

void DeviceCallCapture::SetRequests(const std::vector<DeviceCallsRequest>& requests)
{
    m_Requests = requests;
    std::stable_sort(m_Requests.begin(), m_Requests.end(),
                     [](const DeviceCallsRequest& a, const DeviceCallsRequest& b) { return a.frame < b.frame; });
    m_Next = 0;
    m_Saved = 0;
    m_Failed = false;
}

void DeviceCallCapture::BeforeFrame(int64_t frame)
{
    if (m_Next >= m_Requests.size() || m_Requests[m_Next].frame != frame || !IsGfxDevice())
        return;
    GetGfxDevice().FinishRendering(); // the earlier frames' work stays out of the list
    m_Recorder->Begin(GetRealGfxDevice());
}

void DeviceCallCapture::AfterFrame(int64_t frame)
{
    if (m_Next >= m_Requests.size() || m_Requests[m_Next].frame != frame)
        return;
    // Read before End, which closes the recording. Rendering is finished while the recorder still
    // runs, so that the frame's outstanding work gets into the list.
    const bool recorded = m_Recorder->IsRecording();
    if (recorded)
        GetGfxDevice().FinishRendering();
    const DeviceComparison::List list = m_Recorder->End();
    // One list serves all requests for the frame: with requests sorted as 3, 5, 5, frame 5 writes
    // two files and moves m_Next from 1 to 3.
    for (; m_Next < m_Requests.size() && m_Requests[m_Next].frame == frame; ++m_Next)
    {
        const DeviceCallsRequest& request = m_Requests[m_Next];
        if (!recorded)
        {
            ErrorString(Format("-record-device-calls: frame %lld ran on no OpenGL ES or Metal device, \"%s\" was "
                               "not written",
                               static_cast<long long>(frame), request.path.c_str())
                            .c_str());
            m_Failed = true;
            continue;
        }
        FILE* file = fopen(request.path.c_str(), "w");
        bool written = file != nullptr;
        for (size_t i = 0; written && i < list.size(); ++i)
            written = fprintf(file, "%s\n", list[i].c_str()) >= 0;
        // fclose stands first so that the file is closed even after a failed write; its result
        // counts because buffered text may be written only then.
        if (file != nullptr)
            written = fclose(file) == 0 && written;
        if (!written)
        {
            ErrorString(Format("-record-device-calls: \"%s\" could not be written", request.path.c_str()).c_str());
            m_Failed = true;
            continue;
        }
        ++m_Saved;
        printf("Saved device calls of frame %lld to %s (%zu entries)\n", static_cast<long long>(frame),
               request.path.c_str(), list.size());
    }
}

bool DeviceCallCapture::Finish(int64_t framesRun)
{
    // Ends a recording left open when the run stopped between BeforeFrame and AfterFrame; its list
    // is dropped.
    m_Recorder->End();
    for (; m_Next < m_Requests.size(); ++m_Next)
    {
        ErrorString(Format("-record-device-calls: frame %lld was not reached (the run ended after %lld frames)",
                           static_cast<long long>(m_Requests[m_Next].frame), static_cast<long long>(framesRun))
                        .c_str());
        m_Failed = true;
    }
    return !m_Failed;
}
