#pragma once
// One device texture to create from an asynchronous texture upload: its pixels and how to sample
// them, with the fields a device needs to make the texture off the render thread (its async
// resource) and copy the pixels into it later.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct TextureUploadItem
{
    uint32_t textureID = 0;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipCount = 0;
    uint32_t format = 0; // texture format
    uint32_t uploadFlags = 0;
    uint32_t reserved = 0;
    uint32_t usageMode = 0;
    uint32_t colorSpace = 0;
    uint32_t mipLimit = 0;  // the master texture limit when the item was made
    uint8_t padded = 0;     // the upload size is below the data's (the padded image)
    uint8_t textureOption = 0;
    uint8_t async = 0;      // goes through an async resource
    uint8_t keepData = 0;   // the copy is deferred: the pixels stay until the device copied them
};

// A device's asynchronous texture resource and its pixel copy in flight; opaque to callers.
struct TextureAsyncResource;
struct TextureAsyncUploadHandle;
