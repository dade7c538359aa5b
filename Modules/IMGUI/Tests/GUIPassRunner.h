#pragma once
// A real GUI pass for tests: a repaint of display 0, where the recording test aid (switched on here; the
// tests' resets switch it off) records the controls and queues the clicks and edits waiting for them,
// then every queued event with its layout and event passes. The repaint draws to a null graphics device
// when the test has none.
#include "Modules/IMGUI/GUIManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

namespace IMGUITests
{
inline void RepaintThenQueuedEvents()
{
    GfxDevice* made = IsGfxDevice() ? nullptr : CreateNullGfxDevice(kGfxRendererNull);
    if (made != nullptr)
        SetGfxDevice(made);
    QuarnEngine::GUIRecording::SetRecording(true);
    GetGUIManager()->RepaintDisplay(0);
    GetGUIManager()->ProcessQueuedEvents();
    if (made != nullptr)
    {
        SetGfxDevice(nullptr);
        QUARN_DELETE(made, kMemGfxDevice);
    }
}
} // namespace IMGUITests
