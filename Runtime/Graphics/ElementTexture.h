#pragma once
// The common part of the 2D-array, cubemap-array and 3D textures: the one pixel buffer of every element,
// the device texture's life (dropped, reloaded, deleted), the stored pixels and the upload request's
// shared fields. Not an object type of its own: each kind registers itself with Texture as its parent.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureElementData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

struct AsyncTextureUploadRequest;

class ElementTexture : public Texture
{
public:
    ElementTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    bool GetIsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    // Pixels dropped after upload come back from the asset file (sampler settings kept).
    void UploadToGfxDevice() override;
    bool IsReloadable() const override;

    // Every element in one device call; the pixels go unless readable.
    virtual void UploadTexture() = 0;

    int32_t GetGraphicsFormat() const { return m_Format; }
    uint8_t* GetPixelData() const { return m_Pixels.Get(); }
    uint64_t GetDataSize() const { return m_Pixels.GetSize(); }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    ~ElementTexture() override = default;

    void DeleteGpuTexture();
    // The base request with the fields every kind fills the same way; imageBytes is what an
    // uncrunched upload reads.
    bool FillElementUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify,
                                  uint64_t imageBytes);
    // The stored fields this class holds, for a kind to add its own sides and element count to.
    StoredElementFields GetStoredFields() const;
    // The fields, pixels and streaming record after Texture's. True when a stored form was read and
    // taken (this class's members set, the device texture deleted): the kind then takes its sides and
    // element count from fields.
    template <class TransferFunction>
    bool TransferElements(TransferFunction& transfer, const StoredElementCheck& kind, StoredElementFields& fields);

    int32_t m_Width = 0;
    int32_t m_Format = 0;
    TextureElementData m_Pixels;
    bool m_IsReadable = true;
    bool m_KeepOnDevice = false;

private:
    void TakeStoredElements(const StoredElementFields& fields, const TextureElementData& pixels,
                            const StreamingInfo& stream);
};

template <class TransferFunction>
bool ElementTexture::TransferElements(TransferFunction& transfer, const StoredElementCheck& kind,
                                      StoredElementFields& fields)
{
    TransferStoredElementFields(transfer, kind.shape, fields);
    if constexpr (TransferFunction::IsRemapping())
    {
        // Pixels hold no reference.
        return false;
    }
    else if constexpr (!TransferFunction::IsReadingAny())
    {
        int32_t byteCount = static_cast<int32_t>(m_Pixels.GetSize());
        transfer.TransferTypeless(&byteCount, "image data", kMetaHidden);
        transfer.TransferTypelessData(byteCount, m_Pixels.Get());
        transfer.Transfer(m_StreamData, "m_StreamData");
        return false;
    }
    else
    {
        int32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHidden);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(static_cast<size_t>(std::max(byteCount, 0)));
        transfer.TransferTypelessData(byteCount, bytes.data());
        StreamingInfo stream;
        transfer.Transfer(stream, "m_StreamData");
        TextureElementData pixels;
        if (!LoadStoredElements(kind, fields, bytes, stream, GetInstanceID(), pixels))
            return false;
        TakeStoredElements(fields, pixels, stream);
        return true;
    }
}
