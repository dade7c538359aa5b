/*
 * Passes the VR settings, one nested block for each device, through a transfer object in one fixed
 * order. The outer Transfer goes through the blocks and each block has a Transfer of its own for
 * its fields, so the same sequence serves writing, reading, reference remapping and type tree
 * generation. In a binary stream the order of the calls is the layout: moving a field or an Align
 * shifts what follows it for data already written.
 */
#include "Runtime/Misc/VRSettings.h"

#include "Runtime/Serialize/ObjectTransferEntriesImpl.h"

template <class TransferFunction> void VRSettings::Cardboard::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
}

template <class TransferFunction> void VRSettings::Daydream::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
    transfer.Transfer(enableVideoLayer, "enableVideoLayer");
    transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
    // Pads after the fields above so that the two head tracking fields start aligned. The block
    // leaves its own end unpadded; the outer Transfer aligns after it.
    transfer.Align();
    transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
    transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
}

template <class TransferFunction> void VRSettings::HoloLens::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
}

template <class TransferFunction> void VRSettings::Lumin::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(frameTiming, "frameTiming");
    transfer.Transfer(enableGLCache, "enableGLCache");
    transfer.Align();
    transfer.Transfer(glCacheMaxBlobSize, "glCacheMaxBlobSize");
    transfer.Transfer(glCacheMaxFileSize, "glCacheMaxFileSize");
    transfer.Align();
}

template <class TransferFunction> void VRSettings::Oculus::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Transfer(lowOverheadMode, "lowOverheadMode");
    transfer.Transfer(protectedContext, "protectedContext");
    transfer.Transfer(v2Signing, "v2Signing");
    transfer.Align();
}

template <class TransferFunction> void VRSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(none, "none");
    transfer.Align();
    transfer.Transfer(cardboard, "cardboard");
    transfer.Align();
    transfer.Transfer(daydream, "daydream");
    transfer.Align();
    // The HoloLens block has no Align of its own, so the one after this call is what pads its end
    // before lumin starts.
    transfer.Transfer(hololens, "hololens");
    transfer.Align();
    transfer.Transfer(lumin, "lumin");
    transfer.Align();
    transfer.Transfer(oculus, "oculus");
    transfer.Align();
    transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
    transfer.Align();
}

// The bodies are templates defined in this source file, so a transfer type used from elsewhere
// needs its instantiation here, or the program fails to link.
template void VRSettings::Transfer<StreamedBinaryWrite>(StreamedBinaryWrite&);
template void VRSettings::Transfer<StreamedBinaryRead>(StreamedBinaryRead&);
template void VRSettings::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);
template void VRSettings::Transfer<GenerateTypeTree>(GenerateTypeTree&);
template void VRSettings::Transfer<SafeBinaryRead>(SafeBinaryRead&);
