#pragma once
// The image blitter's format conversion: a 25 x 25 matrix of row converters between its 24
// formats (BlitterFormats.h), filled once by the first blit, and conversions that chain two
// converters through a hub format (5, or 20 between two float formats) where no direct one exists.
// The tables are read only once filled; any thread, each conversion on one thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <cstdint>

// 256 x 3 bytes: trunc(v x 0.299), trunc(v x 0.587), trunc(v x 0.114) for v = 0..255.
const uint8_t* GetLuminanceWeightTable();

// Index 1 to 24 of a format in the matrix, 0 for a format the blitter cannot convert.
int BlitterFormatIndex(int32_t format);

// Fills the index arrays, the weights and the matrix; BlitterEnsureTables runs it on first use.
void BlitterInitTables();
// Empties the matrix and clears the ready flag (program start; tests).
void BlitterResetTables();
// Fills the tables unless they are ready: the flag is read with acquire ordering and set with
// release ordering once every table is written.
void BlitterEnsureTables();

// The matrix cell of a pair (null for formats without an index); BlitterEnsureTables first.
const BlitterConverterEntry* BlitterGetConverterEntry(int32_t srcFormat, int32_t dstFormat);
// The row converter of the pair's cell, empty when either format has no index or the cell no routine.
BlitterRowConverter BlitterGetConverter(int32_t srcFormat, int32_t dstFormat);

enum class BlitterKernelKind : int32_t
{
    Converter = 0, // from format a to format b
    Point = 1,     // point sampling in format a
    Bilinear = 2,  // integer bilinear sampling in format a
};
BlitterRowConverter BlitterGetRowKernel(int32_t formatA, int32_t formatB, BlitterKernelKind kind);

// One conversion for one blit: direct, or two converters through a temporary row of the hub
// format. Either converter may be empty; IsValid says whether it can run.
struct BlitterConversion
{
    BlitterConversion() = default;
    BlitterConversion(const BlitterConversion&) = delete;
    BlitterConversion& operator=(const BlitterConversion&) = delete;
    BlitterConversion(BlitterConversion&& other) noexcept;
    BlitterConversion& operator=(BlitterConversion&& other) noexcept;
    ~BlitterConversion();

    bool IsValid() const { return first.IsValid() && (!twoStep || second.IsValid()); }

    bool twoStep = false;
    BlitterRowConverter first;
    BlitterRowConverter second;
    uint8_t* tempRow = nullptr; // owned
    uint32_t tempCapacity = 0;  // pixels
    uint32_t intermediateBytesPerPixel = 0;
};

BlitterConversion BlitterGetConversion(int32_t srcFormat, int32_t dstFormat);
// Grows the temporary row to at least `pixels` pixels of the intermediate format.
void BlitterEnsureTempRow(BlitterConversion& conversion, uint32_t pixels);
// Converts one row job (src0 to dst, count pixels) with a valid conversion.
void BlitterConvertRow(BlitterConversion& conversion, const BlitterRowJob& job);

// Converts the overlapping top-left region of src into dst. Without a converter for the pair it
// logs "Remapping between formats %d -> %d is not supported" and leaves dst unchanged.
void BlitterRemap(const ImageReference& src, const ImageReference& dst);
