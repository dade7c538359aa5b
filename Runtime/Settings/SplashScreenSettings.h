#pragma once
// The splash screen's look, part of the player settings: its fields are stored inline in the
// player settings record (no node of their own), between the cursor hotspot and the holographic
// tracking-loss screen. Held by value in PlayerSettings; read by the splash-screen drawing.
//
// Threads: main thread, as its owner.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One logo of the splash sequence: a sprite shown for `duration` seconds (at least 2 when drawn).
struct SplashScreenLogo
{
    PPtr<Object> logo; // a sprite; stored as "PPtr<Sprite>"
    float duration = 0.0f;

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SplashScreenSettings
{
public:
    // The default background, (35, 31, 32) / 255, and the one older data carried before it.
    static constexpr ColorRGBAf kDefaultBackgroundColor{35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f};
    static constexpr ColorRGBAf kFormerDefaultBackgroundColor{34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f};
    // Player settings stored with this version or older may still hold the former default.
    static constexpr int16_t kLastVersionWithFormerColor = 12;

    SplashScreenSettings();

    void Reset();
    // Frees the logo list's storage.
    void ClearLogos();
    // No rule: every stored value is usable.
    void CheckConsistency() {}

    // The fields, inline in the owner's record; the owner calls this from its own transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool GetShowSplashScreen() const { return m_ShowQuarnSplashScreen; }
    bool GetShowSplashLogo() const { return m_ShowQuarnSplashLogo; }
    // Never below 0.
    float GetOverlayOpacity() const { return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity; }
    float GetBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    const Rectf& GetBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    PPtr<Object> GetBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape; }
    PPtr<Object> GetBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait; }

    ColorRGBAf m_SplashScreenBackgroundColor;
    bool m_ShowQuarnSplashScreen = true;
    bool m_ShowQuarnSplashLogo = true;
    float m_SplashScreenOverlayOpacity = 1.0f;
    int32_t m_SplashScreenAnimation = 1; // 1 fixed zooms, 2 the stored zooms, other: none
    int32_t m_SplashScreenLogoStyle = 1;
    int32_t m_SplashScreenDrawMode = 0;
    float m_SplashScreenBackgroundAnimationZoom = 1.0f;
    float m_SplashScreenLogoAnimationZoom = 1.0f;
    float m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    float m_SplashScreenBackgroundPortraitAspect = 1.0f;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    PPtr<Object> m_SplashScreenBackgroundLandscape; // textures, stored as "PPtr<Texture2D>"
    PPtr<Object> m_SplashScreenBackgroundPortrait;
    PPtr<Object> m_VirtualRealitySplashScreen;
};
