#pragma once
// What the platform layer tells the graphics device at start-up: the rendering API the shell chose
// for its view, and that the device exists. The shell stores its choice once the choice is made
// (before the graphics start-up); the device's start-up reads it.
//
// Threads: main thread.
#include <cstdint>

// The shell's API codes: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
enum SelectedGraphicsAPI : int32_t
{
    kSelectedGraphicsAPINotChosen = -1, // no choice was made: no shell ran one, or "-nographics"
    kSelectedGraphicsAPINone = 0,       // the choice ran and no API could be created
    kSelectedGraphicsAPIOpenGLES2 = 2,
    kSelectedGraphicsAPIOpenGLES3 = 3,
    kSelectedGraphicsAPIMetal = 4,
};

int32_t GetSelectedGraphicsAPI();
void SetSelectedGraphicsAPI(int32_t api);
// Forgets the choice (shutdown, tests).
void ResetSelectedGraphicsAPI();

// The device's start-up calls it once the device exists; the count lets tests see it.
void NotifyGraphicsDeviceCreated();
uint32_t GetGraphicsDeviceCreatedCount();
