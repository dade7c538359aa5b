#pragma once
// The sampler settings every texture kind embeds (stored as "m_TextureSettings", type
// "GLTextureSettings" version 2), the process-wide anisotropy limits, and their translation into
// the device's per-texture sampler state (TextureSettings::Apply).
//
// Threads: the record belongs to its texture (main thread). Apply runs on the thread that owns the
// device it is given and reads the limits without a lock; SetAnisoLimits is main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <cstdint>

class GfxDevice;

struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear;
    int32_t m_Aniso = 1; // requested anisotropic level; 0 means none
    float m_MipBias = 0.0f;
    int32_t m_WrapU = kTexWrapRepeat;
    int32_t m_WrapV = kTexWrapRepeat;
    int32_t m_WrapW = kTexWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Filter mode into 0..2 and the wrap modes into 0..3; aniso and mip bias are left as stored.
    void CheckConsistency();
    // The sampler state Apply hands the device (exposed so uploads that build their own device call
    // use the same rules).
    GfxTextureParams MakeParams(int32_t dimension, bool hasMipMap, int32_t colorSpace, int32_t shadowSamplingMode,
                                bool nonPowerOfTwo) const;
    // Sends the effective sampler state to the device (SetTextureParams). Never fails: unsupported
    // wrap modes are replaced (mirror-once by mirror, with a warning).
    void Apply(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace,
               int32_t shadowSamplingMode, bool nonPowerOfTwo) const;
    // The same on the main thread's device; nothing without one.
    void Apply(TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace, int32_t shadowSamplingMode,
               bool nonPowerOfTwo) const;
    // Point filtering when the device cannot filter the texture format's sampling format linearly.
    void ApplyFormatFilterFallback(int32_t textureFormat);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
            {
                // Version 1 stored one wrap mode for all three coordinates.
                int32_t wrap = m_WrapU;
                transfer.Transfer(wrap, "m_WrapMode");
                m_WrapU = m_WrapV = m_WrapW = wrap;
                return;
            }
        }
        transfer.Transfer(m_WrapU, "m_WrapU");
        transfer.Transfer(m_WrapV, "m_WrapV");
        transfer.Transfer(m_WrapW, "m_WrapW");
    }
};

template <> struct TransferValueTraits<GLTextureSettings> : DefaultTransferTraits<GLTextureSettings>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 24;
    static const char* GetTypeString() { return GLTextureSettings::GetTypeString(); }
    template <class TransferFunction> static void Transfer(GLTextureSettings& settings, TransferFunction& transfer)
    {
        settings.Transfer(transfer);
    }
};

namespace TextureSettings
{
constexpr int32_t kMaxAnisoLevel = 16;
// Every texture's effective anisotropic level lies between the two (start values 1 and 16). Values
// outside 1..16 are stored, with an error.
void SetAnisoLimits(int32_t minAniso, int32_t maxAniso);
int32_t GetMinAniso();
int32_t GetMaxAniso();
} // namespace TextureSettings
