/*
 * Reads and writes the fixed 276-byte trailer that follows a payload of a given length. Read and
 * Write both get their position from TrailerAt, which checks the range first, and share the
 * offsets and the little-endian byte order, so they must change together. Read does not look at
 * the signature, so callers ask HasTrailer first.
 */
#include "Libraries/FileSystem/Trailer/SaveTrailer.h"

#include "ScriptAPI/Core/SystemInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace OstrevanFiles
{
namespace SaveTrailerCpp
{
constexpr int32_t kChecksumOffset = 8;
constexpr int32_t kTimestampOffset = 12;
constexpr int32_t kNameOffset = 20;

// The trailer's range of the array, checked before anything is read or written.
uint8_t* TrailerAt(const Ref<System::Array<uint8_t>>& bytes, int32_t payloadLength)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Testing for a negative length first keeps the subtraction from overflowing. With 1276 bytes,
    // a payload length of 1000 leaves 276 and passes, while 1001 leaves 275 and raises.
    if (payloadLength < 0 || bytes->Length() - payloadLength < SaveTrailer::kSize)
        ScriptRuntime::ThrowArgumentOutOfRange("payloadLength");
    return bytes->Data() + payloadLength;
}

template <class T> T ReadLittleEndian(const uint8_t* at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= uint64_t(at[i]) << (8 * i);
    // Narrowing the unsigned value restores the sign: the bytes FF FF FF FF give -1 as int32_t.
    // Reading single bytes also lets the payload end at any alignment.
    return static_cast<T>(value);
}

template <class T> void WriteLittleEndian(uint8_t* at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
} // namespace SaveTrailerCpp

void SaveTrailer::SetDeviceName(Ref<System::String> name)
{
    if (name.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (System::String::Equals(name.Get(), DeviceName.Get()))
        return;
    // 64 UTF-16 units encode to at most 64 UTF-32 units of 4 bytes, which just fit the 256 bytes
    // of the name field.
    DeviceName = name->GetLength() <= kMaxNameLength ? name : name->Substring(0, kMaxNameLength);
}

Ref<System::String> SaveTrailer::CurrentDeviceName()
{
    return QuarnEngine::SystemInfo::GetDeviceName();
}

bool SaveTrailer::HasTrailer(Ref<System::Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        return false;
    // Too short to say: neither a file with a trailer nor one to take whole as payload (the
    // synchronisation routines end on this error rather than take such a copy for a save).
    if (bytes->Length() < kSize)
        ScriptRuntime::ThrowArgumentOutOfRange("bytes");
    return std::memcmp(bytes->Data() + (bytes->Length() - kSize), kSignature, kSignatureSize) == 0;
}

Ref<SaveTrailer> SaveTrailer::Read(Ref<System::Array<uint8_t>> bytes, int32_t payloadLength)
{
    const uint8_t* at = SaveTrailerCpp::TrailerAt(bytes, payloadLength);
    Ref<SaveTrailer> trailer = ScriptRuntime::New<SaveTrailer>();
    trailer->Checksum = SaveTrailerCpp::ReadLittleEndian<int32_t>(at + SaveTrailerCpp::kChecksumOffset);
    trailer->Timestamp =
        System::DateTime::FromBinary(SaveTrailerCpp::ReadLittleEndian<int64_t>(at + SaveTrailerCpp::kTimestampOffset));
    Ref<System::String> name =
        get_NameEncoding()->GetString(bytes, payloadLength + SaveTrailerCpp::kNameOffset, kNameBytes);
    std::u16string_view view = name->View();
    // The whole field was decoded, so a 5-character name arrives with 59 zero characters behind
    // it, which are dropped here.
    while (!view.empty() && view.back() == u'\0')
        view.remove_suffix(1);
    trailer->SetDeviceName(System::String::New(view));
    return trailer;
}

void SaveTrailer::Write(Ref<System::Array<uint8_t>> buffer, int32_t payloadLength)
{
    uint8_t* at = SaveTrailerCpp::TrailerAt(buffer, payloadLength);
    std::memcpy(at, kSignature, kSignatureSize);
    SaveTrailerCpp::WriteLittleEndian<int32_t>(at + SaveTrailerCpp::kChecksumOffset, Checksum);
    SaveTrailerCpp::WriteLittleEndian<int64_t>(at + SaveTrailerCpp::kTimestampOffset, Timestamp.ToBinary());
    uint8_t* name = at + SaveTrailerCpp::kNameOffset;
    // Clears what the buffer held, since a short name or none leaves the rest of the field
    // unwritten and Read expects zeros after the name.
    std::memset(name, 0, kNameBytes);
    if (DeviceName.IsNull())
        return;
    const std::string encoded = get_NameEncoding()->Encode(DeviceName->View());
    // DeviceName is a public field and can be set without the 64-character cut, so the copy is
    // capped at the field's size.
    std::memcpy(name, encoded.data(), std::min<size_t>(encoded.size(), kNameBytes));
}

Ref<System::Text::Encoding> SaveTrailer::get_NameEncoding()
{
    static const Ref<System::Text::Encoding> s_Encoding = ScriptRuntime::New<System::Text::UTF32Encoding>(false, false);
    return s_Encoding;
}
} // namespace OstrevanFiles
