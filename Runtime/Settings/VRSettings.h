/*
 * Holds one plain struct of options per headset platform, side by side as values in VRSettings, so
 * every device's options exist whichever device is in use. Member initialisers set the values a
 * fresh VRSettings starts with. Each struct names its stored type through GetTypeString and walks
 * its fields in Transfer, whose bodies, apart from DeviceNone's empty one, are in the source file.
 */
#pragma once
// Per-device options for head-mounted displays, the "vrSettings" field of the player settings.
// Nothing in this player reads them beyond loading and saving; each entry is a node of its own type
// followed by padding to 4 bytes.
//
// Threads: main thread, as its owner.
#include <cstdint>

struct VRSettings
{
    struct DeviceNone
    {
        static const char* GetTypeString() { return "DeviceNone"; }
        static constexpr bool kMayHoldReferences = false;
        // The empty body stores no fields, so the node adds no bytes, yet it still holds its place
        // as the first entry.
        template <class TransferFunction> void Transfer(TransferFunction& transfer) {}
    };
    struct Cardboard
    {
        int32_t depthFormat = 0;
        bool enableTransitionView = false;
        // This string differs from the struct's name and is the same as Daydream's; the field
        // names cardboard and daydream tell the two nodes apart.
        static const char* GetTypeString() { return "Google"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct Daydream
    {
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 1;
        static const char* GetTypeString() { return "Google"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct HoloLens
    {
        int32_t depthFormat = 1;
        bool depthBufferSharingEnabled = true;
        static const char* GetTypeString() { return "HoloLens"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct Lumin
    {
        int32_t depthFormat = 0;
        int32_t frameTiming = 2;
        bool enableGLCache = false;
        // 524288 is 512 * 1024; the file limit below, 8 * 1024 * 1024, is sixteen times as much.
        uint32_t glCacheMaxBlobSize = 524288;
        uint32_t glCacheMaxFileSize = 8388608;
        static const char* GetTypeString() { return "Lumin"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct Oculus
    {
        bool sharedDepthBuffer = true;
        bool dashSupport = true;
        bool lowOverheadMode = false;
        bool protectedContext = false;
        bool v2Signing = false;
        static const char* GetTypeString() { return "Oculus"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    DeviceNone none;
    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    Lumin lumin;
    Oculus oculus;
    bool enable360StereoCapture = false;

    static const char* GetTypeString() { return "VRSettings"; }
    // Holds while every member, down through the device structs, is a number or a flag; a member
    // that refers to an object would make it untrue.
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
