/*
 * Finds and runs the routine that turns a row of one pixel format into another. Format numbers map
 * to small indices, a pair of indices selects a matrix cell, and a pair whose cell is empty is
 * chained through a hub format with a temporary row. The tables are shared by all threads and
 * filled under a mutex on first use, after which readers check just an atomic flag. BlitterRemap
 * ties this together: it gets one conversion, runs it on each overlapping row and frees the
 * temporary row when it returns.
 */
#include "Runtime/Graphics/Image/BlitterConverters.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitterConvertersInternal.h"
#include "Runtime/Graphics/Image/BlitterFormats.h"
#include "Runtime/Graphics/Image/ImageScalingRows.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/HalfFloat.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace BlitterConvertersDetail
{
constexpr int kMatrixSide = 25;
constexpr int kLowIndexCount = 72;  // format numbers 0 to 71
constexpr int32_t kHighIndexBase = 1000;
constexpr int kHighIndexCount = 3;   // 1000 to 1002

BlitterConverterEntry s_Matrix[kMatrixSide * kMatrixSide];
uint8_t s_LowIndex[kLowIndexCount];
uint8_t s_HighIndex[kHighIndexCount];
uint8_t s_Luminance[256 * 3];
uint16_t s_ByteToHalf[256];
std::atomic<bool> s_TablesReady{false};
std::mutex s_InitMutex;

// Indices start at 1, so both must be nonzero or the address falls outside the intended row and
// column; Cell(2, 3) is element 25 + 2 = 27. Callers rule out index 0 or use registered formats.
BlitterConverterEntry* Cell(int srcIndex, int dstIndex)
{
    return &s_Matrix[(srcIndex - 1) * kMatrixSide + (dstIndex - 1)];
}

BlitterRowConverter ConverterOf(const BlitterConverterEntry* entry)
{
    if (entry == nullptr || entry->scalar == nullptr)
        return BlitterRowConverter();
    return MakeBlitterRowConverter(*entry);
}
} // namespace BlitterConvertersDetail

const uint8_t* GetLuminanceWeightTable()
{
    BlitterEnsureTables();
    return BlitterConvertersDetail::s_Luminance;
}

// Reads the arrays without filling them, so it gives 0 for every format before the first fill. It
// must not call BlitterEnsureTables itself: BlitterInitTables uses it while the mutex is held, and
// locking that again would hang.
int BlitterFormatIndex(int32_t format)
{
    using namespace BlitterConvertersDetail;
    if (format >= 0 && format < kLowIndexCount)
        return s_LowIndex[format];
    if (format >= kHighIndexBase && format < kHighIndexBase + kHighIndexCount)
        return s_HighIndex[format - kHighIndexBase];
    return 0;
}

void BlitterInitTables()
{
    using namespace BlitterConvertersDetail;
    // The indices come first because the registration loops below look up their cells through
    // them. They are stored as position + 1, which leaves 0 to mean a format without an index.
    for (int i = 0; i < kBlitterFormatCount; ++i)
    {
        const int32_t format = kBlitterFormatIndexList[i];
        if (format >= kHighIndexBase)
            s_HighIndex[format - kHighIndexBase] = static_cast<uint8_t>(i + 1);
        else
            s_LowIndex[format] = static_cast<uint8_t>(i + 1);
    }
    for (int v = 0; v < 256; ++v)
    {
        const float value = static_cast<float>(v);
        // The casts truncate, so the three weights of white are 76, 149 and 29, which sum to 254
        // and not 255.
        s_Luminance[v * 3] = static_cast<uint8_t>(value * 0.299f);
        s_Luminance[v * 3 + 1] = static_cast<uint8_t>(value * 0.587f);
        s_Luminance[v * 3 + 2] = static_cast<uint8_t>(value * 0.114f);
        s_ByteToHalf[v] = FloatToHalf(value * kByteToUnit);
    }
    // Clears the vector fields of its cell as well, so it has to run before the vector loop, whose
    // entries it would otherwise erase. If a pair is registered twice, the later routine wins.
    for (const ScalarRegistration& r : GetScalarRegistrations())
    {
        BlitterConverterEntry& entry = *Cell(BlitterFormatIndex(r.src), BlitterFormatIndex(r.dst));
        entry.scalar = r.scalar;
        entry.vector = nullptr;
        entry.block = 0;
        entry.slack = 0;
        entry.data = nullptr;
    }
    // Each pair with a vector routine has its scalar row above; the vector joins that cell.
    for (const VectorRegistration& r : GetVectorRegistrations())
    {
        BlitterConverterEntry& entry = *Cell(BlitterFormatIndex(r.src), BlitterFormatIndex(r.dst));
        entry.vector = r.vector;
        entry.block = r.block;
        entry.slack = r.slack;
    }
}

// Readers do not take the mutex, so no blit may run during a reset: one that has already passed
// the flag check could find emptied cells. The index arrays keep their values until the next fill
// overwrites them.
void BlitterResetTables()
{
    using namespace BlitterConvertersDetail;
    std::lock_guard<std::mutex> lock(s_InitMutex);
    for (BlitterConverterEntry& entry : s_Matrix)
        entry = BlitterConverterEntry();
    s_TablesReady.store(false, std::memory_order_release);
}

void BlitterEnsureTables()
{
    using namespace BlitterConvertersDetail;
    if (s_TablesReady.load(std::memory_order_acquire))
        return;
    // Only the first blits wait here; afterwards the flag alone is read.
    std::lock_guard<std::mutex> lock(s_InitMutex);
    // Another thread may have filled the tables while this one waited for the mutex. The mutex
    // already orders those writes, so a relaxed read is enough.
    if (s_TablesReady.load(std::memory_order_relaxed))
        return;
    BlitterInitTables();
    // Set last: a thread that sees the flag through the acquiring load also sees every table write
    // made before it.
    s_TablesReady.store(true, std::memory_order_release);
}

// A non-null result can still be a cell without a routine, which ConverterOf turns into an empty
// converter.
const BlitterConverterEntry* BlitterGetConverterEntry(int32_t srcFormat, int32_t dstFormat)
{
    BlitterEnsureTables();
    const int s = BlitterFormatIndex(srcFormat);
    const int d = BlitterFormatIndex(dstFormat);
    if (s == 0 || d == 0)
        return nullptr;
    return BlitterConvertersDetail::Cell(s, d);
}

BlitterRowConverter BlitterGetConverter(int32_t srcFormat, int32_t dstFormat)
{
    return BlitterConvertersDetail::ConverterOf(BlitterGetConverterEntry(srcFormat, dstFormat));
}

// The two sampling kinds work within formatA and ignore formatB. They pass on just the scalar
// routine and its data, and a kind outside the enumeration gives an empty converter.
BlitterRowConverter BlitterGetRowKernel(int32_t formatA, int32_t formatB, BlitterKernelKind kind)
{
    switch (kind)
    {
    case BlitterKernelKind::Converter:
        return BlitterGetConverter(formatA, formatB);
    case BlitterKernelKind::Point:
    {
        const BlitterConverterEntry point = NearestRowFunction(formatA);
        return BlitterRowConverter{point.scalar, point.data};
    }
    case BlitterKernelKind::Bilinear:
    {
        const BlitterConverterEntry bilinear = BilinearRowFunction(formatA);
        return BlitterRowConverter{bilinear.scalar, bilinear.data};
    }
    }
    return BlitterRowConverter();
}

// The member defaults apply before the assignment runs, so tempRow is null rather than garbage
// when the assignment releases the old row.
BlitterConversion::BlitterConversion(BlitterConversion&& other) noexcept
{
    *this = std::move(other);
}

BlitterConversion& BlitterConversion::operator=(BlitterConversion&& other) noexcept
{
    if (this != &other)
    {
        QUARN_FREE(kMemTempAlloc, tempRow);
        twoStep = other.twoStep;
        first = other.first;
        second = other.second;
        // Ownership moves, and the source is left with no row and capacity 0, so it neither frees
        // this one nor mistakes it for its own when used again.
        tempRow = std::exchange(other.tempRow, nullptr);
        tempCapacity = std::exchange(other.tempCapacity, 0u);
        intermediateBytesPerPixel = other.intermediateBytesPerPixel;
    }
    return *this;
}

BlitterConversion::~BlitterConversion()
{
    QUARN_FREE(kMemTempAlloc, tempRow);
}

// The result may be unable to run when a half of the chain is missing, so callers check IsValid
// first. A pair with just one floating-point side goes through the 8-bit hub and keeps no more
// precision than that.
BlitterConversion BlitterGetConversion(int32_t srcFormat, int32_t dstFormat)
{
    BlitterConversion conversion;
    conversion.first = BlitterGetConverter(srcFormat, dstFormat);
    if (conversion.first.IsValid())
        return conversion;
    const int32_t hub =
        IsFloatPixelFormat(srcFormat) && IsFloatPixelFormat(dstFormat) ? kTexFormatRGBAFloat : kTexFormatARGB32;
    conversion.twoStep = true;
    conversion.first = BlitterGetConverter(srcFormat, hub);
    conversion.second = BlitterGetConverter(hub, dstFormat);
    conversion.intermediateBytesPerPixel = GetPixelFormatDesc(hub).BytesPerPixel();
    return conversion;
}

// The old contents are dropped, not copied, since each row is written afresh before it is read.
// Within one blit the count stays the same, so the row is allocated once.
void BlitterEnsureTempRow(BlitterConversion& conversion, uint32_t pixels)
{
    if (conversion.tempCapacity >= pixels)
        return;
    QUARN_FREE(kMemTempAlloc, conversion.tempRow);
    conversion.tempRow = static_cast<uint8_t*>(
        QUARN_MALLOC(kMemTempAlloc, static_cast<size_t>(pixels) * conversion.intermediateBytesPerPixel));
    conversion.tempCapacity = pixels;
}

void BlitterConvertRow(BlitterConversion& conversion, const BlitterRowJob& job)
{
    if (!conversion.twoStep)
    {
        conversion.first.Run(job);
        return;
    }
    BlitterEnsureTempRow(conversion, job.count);
    // Both halves are copies of the caller's job with one end redirected to the temporary row, and
    // the pixel size on that end must become the hub's so that the routines step correctly.
    BlitterRowJob first = job;
    first.dst = conversion.tempRow;
    first.dstBytesPerPixel = static_cast<uint8_t>(conversion.intermediateBytesPerPixel);
    conversion.first.Run(first);
    BlitterRowJob second = job;
    second.src0 = conversion.tempRow;
    second.srcBytesPerPixel = static_cast<uint8_t>(conversion.intermediateBytesPerPixel);
    conversion.second.Run(second);
}

void BlitterRemap(const ImageReference& src, const ImageReference& dst)
{
    BlitterConversion conversion = BlitterGetConversion(src.format, dst.format);
    // The pair is checked before pixels and sizes, so an unsupported pair is logged even for empty
    // images.
    QUARN_LOG_RETURN_VOID_IF(!conversion.IsValid(), kModeError,
                             Format("Remapping between formats %d -> %d is not supported", src.format, dst.format)
                                 .c_str(),
                             "BlitterRemap", __LINE__);
    if (src.data == nullptr || dst.data == nullptr)
        return;
    const int32_t rows = std::min(src.height, dst.height);
    const int32_t width = std::min(src.width, dst.width);
    if (rows <= 0 || width <= 0)
        return;
    BlitterRowJob job;
    job.count = static_cast<uint32_t>(width);
    job.srcWidth = static_cast<uint32_t>(src.width);
    job.srcBytesPerPixel = static_cast<uint8_t>(GetPixelFormatDesc(src.format).BytesPerPixel());
    job.dstBytesPerPixel = static_cast<uint8_t>(GetPixelFormatDesc(dst.format).BytesPerPixel());
    for (int32_t row = 0; row < rows; ++row)
    {
        // Converting needs one source row, so both row pointers name it. The signed offset also
        // serves bottom-up views with a negative pitch.
        job.src0 = job.src1 = src.data + static_cast<ptrdiff_t>(row) * src.rowPitch;
        job.dst = dst.data + static_cast<ptrdiff_t>(row) * dst.rowPitch;
        BlitterConvertRow(conversion, job);
    }
}
