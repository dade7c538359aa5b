#pragma once
// The layer mask that cameras, lights, reflection probes and projectors store: a "BitField" with one
// "m_Bits", bit n standing for layer n. Below the camera layer so that lights read and write it
// without the camera.
#include <cstdint>

struct CameraLayerMask
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString();
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
