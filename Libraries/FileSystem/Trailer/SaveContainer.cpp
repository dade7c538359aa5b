/*
 * Splits save bytes into payload and trailer, joins them again, and remembers per file name which
 * trailer versions were seen. Create asks SaveTrailer whether a trailer is there before reading
 * it. Serialize writes the trailer as it stands, and only CreateTrailer takes the checksum from
 * Data, so it must run again after Data changes. The two seen-version methods use no container:
 * they turn the given trailer into a token entry and search or extend the list in PlayerPrefs.
 */
#include "Libraries/FileSystem/Trailer/SaveContainer.h"

#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include <cstring>
#include <string>

namespace OstrevanFiles
{
namespace SaveContainerCpp
{
Ref<System::String> Text(std::u16string_view text)
{
    return System::String::New(text);
}

// Copies byte by byte into char16_t, which is right only for ASCII, such as the digits
// std::to_string gives.
std::u16string Widened(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

void Log(std::u16string_view text)
{
    QuarnEngine::Debug::Log(Text(text));
}

Ref<System::String> RegistryKey(const Ref<System::String>& fileName)
{
    if (fileName.IsNull())
        ScriptRuntime::ThrowNullReference();
    return Text(std::u16string(SaveContainer::kSeenVersionsKeyPrefix) + std::u16string(fileName->View()));
}

// The version's token followed by the entry terminator.
std::u16string TokenEntry(const Ref<SaveTrailer>& trailer)
{
    if (trailer.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The bytes are taken lowest first by shifting, so the token does not depend on the machine's
    // byte order. The device name is left out: two trailers that differ only in the name share one
    // token.
    uint8_t time[8];
    const uint64_t binary = static_cast<uint64_t>(trailer->Timestamp.ToBinary());
    for (int i = 0; i < 8; ++i)
        time[i] = static_cast<uint8_t>(binary >> (8 * i));
    const uint32_t token = Ostrevan::Checksum::Adler32Of(time, sizeof(time), static_cast<uint32_t>(trailer->Checksum));
    return Widened(std::to_string(token)) + u'|';
}

// An entry counts only whole: at the start of the list or right after a terminator.
bool ContainsEntry(std::u16string_view list, std::u16string_view entry)
{
    // In the list "123|45|" the entry "23|" is found at 1, behind a '1', and does not count, so
    // the search goes on from 2; "45|" is found at 4, behind a '|', and does. The entry's own
    // terminator keeps "12|" from matching "123|".
    for (size_t from = 0;;)
    {
        const size_t at = list.find(entry, from);
        if (at == std::u16string_view::npos)
            return false;
        if (at == 0 || list[at - 1] == u'|')
            return true;
        from = at + 1;
    }
}

Ref<SaveContainer> Make(Ref<System::Array<uint8_t>> data, Ref<SaveTrailer> trailer)
{
    Ref<SaveContainer> container = ScriptRuntime::New<SaveContainer>();
    container->Data = static_cast<Ref<System::Array<uint8_t>>&&>(data);
    container->Trailer = static_cast<Ref<SaveTrailer>&&>(trailer);
    return container;
}
} // namespace SaveContainerCpp

Ref<SaveContainer> SaveContainer::Create(Ref<System::Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        bytes = System::Array<uint8_t>::New(0);
    // This call stays outside the try below, so its error for data under 276 bytes reaches the
    // caller instead of turning the data into payload.
    if (!SaveTrailer::HasTrailer(bytes))
    {
        SaveContainerCpp::Log(u"Save data carries no trailer; all of it is payload.");
        // Data is the caller's own array here, whereas a payload split from its trailer is a copy.
        return SaveContainerCpp::Make(bytes, Ref<SaveTrailer>());
    }
    const int32_t payloadLength = bytes->Length() - SaveTrailer::kSize;
    try
    {
        Ref<SaveTrailer> trailer = SaveTrailer::Read(bytes, payloadLength);
        Ref<System::Array<uint8_t>> payload = System::Array<uint8_t>::New(payloadLength);
        if (payloadLength > 0)
            std::memcpy(payload->Data(), bytes->Data(), static_cast<size_t>(payloadLength));
        return SaveContainerCpp::Make(payload, trailer);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        QuarnEngine::Debug::LogError(SaveContainerCpp::Text(u"Save data has an unreadable trailer; all of it is payload."));
    }
    return SaveContainerCpp::Make(bytes, Ref<SaveTrailer>());
}

Ref<System::Array<uint8_t>> SaveContainer::Serialize()
{
    if (Trailer.IsNull())
        ScriptRuntime::RaiseNew<System::InvalidOperationException>("The save data has no trailer to write.");
    const int32_t payloadLength = Data.IsNull() ? 0 : Data->Length();
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(payloadLength + SaveTrailer::kSize);
    if (payloadLength > 0)
        std::memcpy(bytes->Data(), Data->Data(), static_cast<size_t>(payloadLength));
    Trailer->Write(bytes, payloadLength);
    return bytes;
}

void SaveContainer::CreateTrailer()
{
    Ref<SaveTrailer> trailer = ScriptRuntime::New<SaveTrailer>();
    trailer->Checksum = static_cast<int32_t>(Ostrevan::Checksum::Adler32(Data, 1));
    trailer->Timestamp = System::DateTime::get_UtcNow();
    trailer->SetDeviceName(SaveTrailer::CurrentDeviceName());
    Trailer = trailer;
}

// Changes the held trailer in place, so anyone else holding it sees the change. The token depends
// on the time, so the touched version has to be registered anew to count as seen.
void SaveContainer::TouchTrailer()
{
    if (Trailer.IsNull())
        ScriptRuntime::ThrowNullReference();
    Trailer->Timestamp = System::DateTime::get_UtcNow();
    Trailer->SetDeviceName(SaveTrailer::CurrentDeviceName());
}

Ref<System::String> SaveContainer::ToString()
{
    using SaveContainerCpp::Widened;
    const int32_t payloadLength = Data.IsNull() ? 0 : Data->Length();
    if (Trailer.IsNull())
        return SaveContainerCpp::Text(u"(no trailer, " + Widened(std::to_string(payloadLength)) + u" bytes)");
    std::u16string text = Trailer->DeviceName.IsNull() ? std::u16string() : std::u16string(Trailer->DeviceName->View());
    text += u" | ";
    text += Ostrevan::InvariantFormat::FormatTimestamp(Trailer->Timestamp)->View();
    text += u" | ";
    text += Widened(std::to_string(Trailer->Checksum));
    text += u" (";
    // Counts the trailer as well: a payload of 1000 bytes shows as 1276 here, but as 1000 in the
    // form without a trailer.
    text += Widened(std::to_string(payloadLength + SaveTrailer::kSize));
    text += u" bytes)";
    return SaveContainerCpp::Text(text);
}

bool SaveContainer::IsSeenVersion(Ref<System::String> fileName, Ref<SaveTrailer> trailer)
{
    const std::u16string entry = SaveContainerCpp::TokenEntry(trailer);
    Ref<System::String> list =
        QuarnEngine::PlayerPrefs::GetString(SaveContainerCpp::RegistryKey(fileName), System::String::Empty());
    return SaveContainerCpp::ContainsEntry(list->View(), entry);
}

void SaveContainer::RegisterSeenVersion(Ref<System::String> fileName, Ref<SaveTrailer> trailer)
{
    const std::u16string entry = SaveContainerCpp::TokenEntry(trailer);
    Ref<System::String> key = SaveContainerCpp::RegistryKey(fileName);
    std::u16string list(QuarnEngine::PlayerPrefs::GetString(key, System::String::Empty())->View());
    SaveContainerCpp::Log(u"Seen save versions: " + list);
    // A known version returns before anything is stored and keeps its old place in the list, so
    // seeing it again does not delay its removal.
    if (SaveContainerCpp::ContainsEntry(list, entry))
        return;
    size_t entries = 0;
    for (char16_t c : list)
        entries += c == u'|' ? 1 : 0;
    // At 20 entries the oldest goes before the new one is added, so the list stays at 20. Erasing
    // up to and including the first terminator removes one whole entry: "7|8|" becomes "8|".
    if (entries >= static_cast<size_t>(kMaxSeenVersions))
        list.erase(0, list.find(u'|') + 1);
    list += entry;
    QuarnEngine::PlayerPrefs::SetString(key, SaveContainerCpp::Text(list));
    QuarnEngine::PlayerPrefs::Save();
    SaveContainerCpp::Log(u"Seen save versions now: " + list);
}
} // namespace OstrevanFiles
