#pragma once
// The splash screen shown while the first scene loads: a background (colour or image), the logo
// sequence of the player settings with their 0.8 s fades and zooms, then a half-second fade of the
// whole overlay. Time is real time since start-up (a test sets its own clock); pausing freezes the
// phase clock. The player's frame end draws it until it is finished, then unloads the engine logo.
// The drawing is planned first (PlanSplashScreenFrame), so what a frame shows is testable without a
// device. Main thread.
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"

#include <cstdint>
#include <vector>

class SplashScreenSettings;

enum class SplashState : int32_t
{
    NotStarted = 0,
    ShowingLogos = 1,
    FadingOut = 2,
    Done = 3,
};

// One logo of a frame: its sprite (instance ID), the rectangle it is fitted into (pixels, y up), the
// tint with the fade's alpha.
struct SplashLogoDraw
{
    int32_t sprite = 0;
    Rectf rect;
    ColorRGBAf color;
};

struct SplashFrame
{
    bool background = false;
    ColorRGBAf backgroundColor;
    int32_t backgroundTexture = 0; // 0: the built-in white texture
    Rectf backgroundUVs;
    std::vector<SplashLogoDraw> logos;
};

// Set-up (run by the first update): the first logo's phase starts; answers the start time.
double BeginSplashScreen();
// Changes the state; a real change tells the global splash-state callbacks.
void SetSplashScreenState(SplashState state);
SplashState GetSplashScreenState();
void UpdateSplashScreen();
// Runs the update once started; a splash that is off is done at its first query.
bool IsSplashScreenFinished();
bool IsSplashScreenFadingOrDone();
bool IsSplashScreenEnabled();
void SetSplashScreenPaused(bool paused);
// What a frame of the given screen size shows now (no update is run).
SplashFrame PlanSplashScreenFrame(int32_t screenWidth, int32_t screenHeight);
// Updates, then draws the plan on the device (clearing to the background colour while logos show).
void DrawSplashScreen(bool clear);
void UnloadSplashScreenLogo();

// Seams for the player's tests: the clock (seconds since start-up), the settings read in place of the
// player settings', the engine logo sprite in place of the built-in resource, and a fresh state.
using SplashScreenClock = double (*)();
void SetSplashScreenClock(SplashScreenClock clock);
void SetSplashScreenSettingsOverride(const SplashScreenSettings* settings);
void SetSplashScreenEngineLogoOverride(int32_t spriteInstanceID);
void ResetSplashScreen();
