#pragma once
// The grab-pass host of the camera layer: the current target is the active render texture or, when
// the back buffer is drawn, the current camera's pixel rectangle in its colour format; grab textures
// are temporary render textures.
//
// Threads: main thread; the copy runs on the device the drawing job hands over.
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"

// Installs the host (Camera::InitializeClass); the uninstall gives every grab texture back.
void InstallCameraGrabPassHost();
void UninstallCameraGrabPassHost();
