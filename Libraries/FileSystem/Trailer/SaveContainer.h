#pragma once
// A save file split into its payload and its trailer (SaveTrailer.h), and joined again; and the
// registry of seen versions: per file name, the trailer versions this device has already written or
// accepted, kept in the player preferences as a run of "<token>|" entries, oldest first, at most 20.
// A version's token is the Adler-32 of the trailer's 8 time bytes continued from its checksum, in
// decimal. Main thread.
#include "Libraries/FileSystem/Trailer/SaveTrailer.h"

namespace OstrevanFiles
{
class SaveContainer : public System::Object
{
    SCRIPT_CLASS(SaveContainer, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kMaxSeenVersions = 20;
    SCRIPT_HIDDEN static constexpr char16_t kSeenVersionsKeyPrefix[] = u"SeenSaveVersions.";

    // Null reads as empty. Data shorter than a trailer (so also null) raises ArgumentOutOfRangeException,
    // as HasTrailer does. Bytes with a readable trailer give the payload and the trailer; anything else
    // (no signature, a trailer whose time is out of range) is logged and gives all the bytes as payload
    // with no trailer.
    static Ref<SaveContainer> Create(Ref<System::Array<uint8_t>> bytes);
    // The payload followed by the trailer; without a trailer raises InvalidOperationException.
    Ref<System::Array<uint8_t>> Serialize();
    // A fresh trailer: the payload's checksum, the current UTC time, this device's name.
    void CreateTrailer();
    // The current UTC time and this device's name; the checksum stays.
    void TouchTrailer();
    Ref<System::String> ToString() override;

    static void RegisterSeenVersion(Ref<System::String> fileName, Ref<SaveTrailer> trailer);
    static bool IsSeenVersion(Ref<System::String> fileName, Ref<SaveTrailer> trailer);

    Ref<System::Array<uint8_t>> Data;
    Ref<SaveTrailer> Trailer;
};
} // namespace OstrevanFiles
