#pragma once
// The script side's static camera delegates ("Camera.onPreCull", "Camera.onPreRender",
// "Camera.onPostRender"), called with the camera while scripting runs; nothing without it. Main thread.
class Camera;

enum class CameraScriptDelegate
{
    PreCull,
    PreRender,
    PostRender,
};

void FireScriptCameraDelegate(Camera& camera, CameraScriptDelegate which);
