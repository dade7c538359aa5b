// Save files and the cloud plugin's messages from outside. The first input byte picks the reader
// (the readers and what each must do: at LLVMFuzzerTestOneInput), the rest is its input. Checks that
// nothing crashes, hangs or reads outside the data.
#include "Libraries/FileSystem/Cloud/CloudDocumentInfo.h"
#include "Libraries/FileSystem/Trailer/SaveContainer.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstring>
#include <string>

namespace SaveTrailerFuzz
{
using namespace OstrevanFiles;
using ScriptRuntime::Ref;

void ReadContainer(const uint8_t* data, size_t size)
{
    LogCapture log;
    Ref<System::Array<uint8_t>> bytes = GameFuzzSupport::ToArray(data, size);
    if (size < static_cast<size_t>(SaveTrailer::kSize))
    {
        for (bool create : {false, true})
        {
            try
            {
                if (create)
                    SaveContainer::Create(bytes);
                else
                    SaveTrailer::HasTrailer(bytes);
                FUZZ_CHECK(false);
            }
            catch (const ScriptRuntime::ManagedException& error)
            {
                FUZZ_CHECK(error.Is<System::ArgumentOutOfRangeException>());
            }
        }
        FUZZ_CHECK(log.GetEntries().empty());
        return;
    }
    const bool hasTrailer = SaveTrailer::HasTrailer(bytes);
    Ref<SaveContainer> container = SaveContainer::Create(bytes);
    FUZZ_CHECK(container);
    FUZZ_CHECK(GameFuzzSupport::CountErrors(log) <= 1);
    FUZZ_CHECK(!container->Trailer || hasTrailer);
    const size_t payload = static_cast<size_t>(container->Data->Length());
    FUZZ_CHECK(payload == (container->Trailer ? size - SaveTrailer::kSize : size));
    FUZZ_CHECK(payload == 0 || std::memcmp(container->Data->Data(), data, payload) == 0);
    container->ToString();
    if (!container->Trailer)
        return;
    FUZZ_CHECK(container->Trailer->DeviceName->GetLength() <= SaveTrailer::kMaxNameLength);
    Ref<System::Array<uint8_t>> written = container->Serialize();
    FUZZ_CHECK(static_cast<size_t>(written->Length()) == size);
    FUZZ_CHECK(std::memcmp(written->Data(), data, payload + 12) == 0); // payload, signature, checksum
}

// A reader may refuse its text only with the errors the receiver's decoding raises.
template <class Read> void ReadMessage(Read&& read)
{
    try
    {
        read();
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        FUZZ_CHECK(error.Is<System::InvalidCastException>() || error.Is<System::FormatException>() ||
                   error.Is<System::OverflowException>() || error.Is<System::ArgumentOutOfRangeException>());
    }
}
} // namespace SaveTrailerFuzz

//   0  file bytes read by SaveContainer.Create: bytes shorter than a trailer are refused by HasTrailer
//      and Create with an out-of-range error and nothing logged; otherwise the payload is the front of
//      the bytes, a trailer is found only where HasTrailer sees one, at most one error is logged, and a
//      container with a trailer writes back to as many bytes with the same payload, signature and
//      checksum;
//   1  a "documentStoreUpdated" text: a list of document records, null, or only the reader's own
//      errors (an element that is no dictionary, a value that does not parse);
//   2  a "keyValueStoreChangeReason" text: a 32-bit integer or no event;
//   3  a "cloudKitFetchRecordSucceeded" text: a record or null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SaveTrailerFuzz;
    GameFuzzSupport::StartOnce();
    if (size == 0)
        return 0;
    const uint8_t reader = data[0] % 4;
    ++data;
    --size;
    {
        const Ref<System::String> text = System::String::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
        switch (reader)
        {
        case 0:
            ReadContainer(data, size);
            break;
        case 1:
            ReadMessage([&] {
                Ref<System::Collections::Generic::List<CloudDocumentInfo>> documents = CloudDocumentInfo::ParseList(text);
                for (int32_t i = 0; documents && i < documents->Count(); ++i)
                    (*documents)[i]->ToString();
            });
            break;
        case 2:
            ReadMessage([&] { Ostrevan::InvariantFormat::ParseIntText(text->View()); });
            break;
        default:
            ReadMessage([&] { CloudRecordInfo::FromDictionary(CloudPluginKit::DecodeDictionary(text)); });
            break;
        }
    }
    ScriptingReachSafePoint();
    return 0;
}
