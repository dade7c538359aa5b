#include "Runtime/Settings/SplashScreenSettings.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

template <class TransferFunction> void SplashScreenLogo::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(logo, "logo", CommonTypeName("PPtr<Sprite>"));
    transfer.Transfer(duration, "duration");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(SplashScreenLogo)

SplashScreenSettings::SplashScreenSettings() : m_SplashScreenLogos(kMemDynamicArray)
{
    m_SplashScreenBackgroundLandscapeUvs = Rectf();
    m_SplashScreenBackgroundPortraitUvs = Rectf();
}

void SplashScreenSettings::Reset()
{
    m_SplashScreenBackgroundColor = kDefaultBackgroundColor;
    m_ShowQuarnSplashScreen = true;
    m_ShowQuarnSplashLogo = true;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenAnimation = 1;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundLandscape = PPtr<Object>();
    m_SplashScreenBackgroundPortrait = PPtr<Object>();
    m_VirtualRealitySplashScreen = PPtr<Object>();
    ClearLogos();
}

void SplashScreenSettings::ClearLogos()
{
    m_SplashScreenLogos.clear_dealloc();
}

template <class TransferFunction> void SplashScreenSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // The former default was replaced; data that still holds it exactly gets the new one.
        if (transfer.DidReadLastField() && transfer.IsVersionAtMost(kLastVersionWithFormerColor) &&
            m_SplashScreenBackgroundColor == kFormerDefaultBackgroundColor)
            m_SplashScreenBackgroundColor = kDefaultBackgroundColor;
    }
    transfer.Transfer(m_ShowQuarnSplashScreen, "m_ShowQuarnSplashScreen");
    transfer.Transfer(m_ShowQuarnSplashLogo, "m_ShowQuarnSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    const char* const texture = CommonTypeName("PPtr<Texture2D>");
    transfer.TransferWithTypeString(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape", texture);
    transfer.TransferWithTypeString(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait", texture);
    transfer.TransferWithTypeString(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen", texture);
}

QUARN_INSTANTIATE_TRANSFER(SplashScreenSettings)
