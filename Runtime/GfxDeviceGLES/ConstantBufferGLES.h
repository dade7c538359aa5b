#pragma once
// The OpenGL ES device's constant buffers: each a CPU copy of a uniform block with pooled GL
// storage, kept in one ordered set keyed by (size << 32) | name ID. Updates land in the CPU copy
// and mark it dirty only when the bytes differ; before a draw the dirty ones are uploaded (into a
// fresh GL buffer when the GPU still reads the old one) and bound. A combined stereo buffer links
// its two per-eye variants, which replace it when one eye is drawn. A set with no record bound and
// none dirty is idle: draws of programs without uniform blocks do not walk it.
//
// Threads: the GL thread; no locks.
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ConstantBufferGLES
{
    ConstantBufferGLES* links[2] = {nullptr, nullptr}; // left and right eye
    dynamic_array<uint8_t> data{kMemGfxDevice};
    DataBufferGLES* dataBuffer = nullptr;
    int16_t binding = -1;
    uint8_t dirty = 1;
};

class ConstantBufferSetGLES
{
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;
    enum Eye : int32_t
    {
        kEyeLeft = 0,
        kEyeRight = 1,
        kEyeNone = 2,
    };

    static uint64_t MakeKey(uint32_t size, uint32_t nameID) { return (static_cast<uint64_t>(size) << 32) | nameID; }

    ConstantBufferSetGLES() : m_Entries(kMemGfxDevice) {}
    ~ConstantBufferSetGLES() { Clear(); }
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    // A found record takes data's length bytes (marked dirty); a new one starts as a copy of data
    // (or zeros) with storage from the pool.
    uint32_t FindOrCreate(uint64_t key, const void* data, size_t length);
    uint32_t Find(uint64_t key) const;
    // A negative binding leaves the record as it is (Unbind unbinds).
    void SetBinding(int32_t index, int32_t binding);
    void Unbind(int32_t index);
    void UnbindAll();
    // Marks the record dirty only when the bytes change; an index outside the set does nothing.
    void Update(int32_t index, size_t offset, const void* data, size_t size);
    // All three records of that size must exist.
    void LinkStereo(uint32_t nameLeft, uint32_t nameRight, uint32_t nameCombined, uint32_t size);
    void UploadAndBind(ApiGLES& api, Eye eye, bool stereoOnly);
    void MarkRendered();
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }
    // No record bound and none dirty since the last upload found none: uploads, binds and renders
    // have nothing to do.
    bool IsIdle() const { return m_Idle; }
    const ConstantBufferGLES& Get(size_t index) const { return *m_Entries[index].record; }

private:
    struct Entry
    {
        uint64_t key;
        ConstantBufferGLES* record;
    };
    dynamic_array<Entry> m_Entries;
    bool m_Idle = false;
};
