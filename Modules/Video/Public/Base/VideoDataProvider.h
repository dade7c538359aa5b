#pragma once
// The video module's byte sources. VideoDataProvider is the abstract source of a byte range;
// VideoDataFileProvider serves a range of one engine file (a video stored inside a larger file),
// with positions relative to the range's start and every read and seek kept inside it. Owned by the
// media loader, which serialises its reads (any one thread at a time).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    virtual bool Init(const char* path, uint64_t offset, uint64_t size) = 0;
    virtual uint64_t Read(uint64_t count, void* destination) = 0;
    virtual uint64_t ReadAt(uint64_t position, uint64_t count, void* destination) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

class VideoDataFileProvider final : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;
    VideoDataFileProvider(const VideoDataFileProvider&) = delete;
    VideoDataFileProvider& operator=(const VideoDataFileProvider&) = delete;

    // A size of 0, or one running past the end, covers the rest of the file; an offset past the
    // end gives an empty range. False when the file cannot be opened.
    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t count, void* destination) override;
    uint64_t ReadAt(uint64_t position, uint64_t count, void* destination) override;
    // A position past the range stops at its end.
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;
    const core::string& GetPath() const { return m_Path; }

private:
    void CloseFile();

    File* m_File = nullptr; // video label; null until Init opened the file
    core::string m_Path;
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;
};
