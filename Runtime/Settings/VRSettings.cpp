/*
 * Defines how each device's options and the VRSettings root are loaded and saved, with one
 * Transfer template per struct. Each body is followed by an instantiation macro, because the
 * template bodies are visible in this source alone. The root's Transfer visits the device structs
 * in a fixed order and pads after each. Field order, name strings and Align calls together make up
 * the stored layout, so changing one of them changes how existing data is read.
 */
#include "Runtime/Settings/VRSettings.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

template <class TransferFunction> void VRSettings::Cardboard::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    // depthFormat takes four bytes, so from an aligned start this padding adds nothing.
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
}
QUARN_INSTANTIATE_TRANSFER(VRSettings::Cardboard)

template <class TransferFunction> void VRSettings::Daydream::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
    transfer.Transfer(enableVideoLayer, "enableVideoLayer");
    transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
    // Three one-byte flags end at byte 7; the padding puts the next integer at byte 8, and the
    // struct ends at 16.
    transfer.Align();
    transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
    transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
}
QUARN_INSTANTIATE_TRANSFER(VRSettings::Daydream)

template <class TransferFunction> void VRSettings::HoloLens::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    // No padding follows the last flag here; the root's Align after hololens supplies it.
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
}
QUARN_INSTANTIATE_TRANSFER(VRSettings::HoloLens)

template <class TransferFunction> void VRSettings::Lumin::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(frameTiming, "frameTiming");
    transfer.Transfer(enableGLCache, "enableGLCache");
    // The single flag ends at byte 9, so the two sizes start at 12.
    transfer.Align();
    transfer.Transfer(glCacheMaxBlobSize, "glCacheMaxBlobSize");
    transfer.Transfer(glCacheMaxFileSize, "glCacheMaxFileSize");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(VRSettings::Lumin)

template <class TransferFunction> void VRSettings::Oculus::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Transfer(lowOverheadMode, "lowOverheadMode");
    transfer.Transfer(protectedContext, "protectedContext");
    transfer.Transfer(v2Signing, "v2Signing");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(VRSettings::Oculus)

template <class TransferFunction> void VRSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(none, "none");
    transfer.Align();
    transfer.Transfer(cardboard, "cardboard");
    transfer.Align();
    transfer.Transfer(daydream, "daydream");
    transfer.Align();
    transfer.Transfer(hololens, "hololens");
    transfer.Align();
    transfer.Transfer(lumin, "lumin");
    transfer.Align();
    transfer.Transfer(oculus, "oculus");
    transfer.Align();
    transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
    transfer.Align();
}

QUARN_INSTANTIATE_TRANSFER(VRSettings)
