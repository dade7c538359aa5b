// The TLS module's readers of outside text and bytes: PEM certificate lists, single DER
// certificates, PEM and DER keys. Each either gives its objects or raises a format or password
// code; every certificate it keeps exports DER that parses again.
#include "Modules/TLS/Mbedtls.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string_view>
#include <vector>

namespace
{
// Code 0 passes too, so this accepts both a successful read and a rejected input; any other code
// fails the caller's check.
bool IsReaderCode(const TLSErrorState& state)
{
    return state.code == 0 || state.code == static_cast<uint32_t>(TLSErrorCode::InvalidFormat) ||
           state.code == static_cast<uint32_t>(TLSErrorCode::InvalidPassword) ||
           state.code == static_cast<uint32_t>(TLSErrorCode::InvalidArgument);
}

// Walks the list by index and parses each certificate's exported DER again. The list stays with
// the caller, while each reparsed list is freed here.
void CheckListReparses(TLSCertificateList* list, size_t expected)
{
    TLSErrorState state = TLSErrorStateCreate();
    const TLSRef reference = TLSCertificateListGetRef(list, &state);
    size_t count = 0;
    // The index grows only after a valid handle, so it ends as the number of certificates: with
    // two, indexes 0, 1 and 2 are asked for and count stops at 2.
    for (TLSRef certificate = TLSCertificateListGetCertificate(reference, 0, &state); certificate != kTLSInvalidHandle;
         certificate = TLSCertificateListGetCertificate(reference, ++count, &state))
    {
        // The call with no buffer gives the size to allocate; the second call must then write
        // exactly that many bytes.
        std::vector<uint8_t> der(TLSCertificateExportDer(certificate, nullptr, 0, &state));
        FUZZ_CHECK(TLSCertificateExportDer(certificate, der.data(), der.size(), &state) == der.size());
        TLSCertificateList* again = TLSCertificateListParseDer(der.data(), der.size(), &state);
        FUZZ_CHECK(again != nullptr);
        TLSCertificateListFree(again);
    }
    // Asking one past the last certificate must leave the code at 0 as well.
    FUZZ_CHECK(state.code == 0 && count == expected);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const std::string_view whole(text, size);
    size_t blocks = 0;
    // Counts every BEGIN marker whatever its label, so it is an upper bound: a certificate
    // followed by a key gives 2 blocks but at most 2 appended.
    for (size_t at = whole.find("-----BEGIN "); at != std::string_view::npos; at = whole.find("-----BEGIN ", at + 1))
        ++blocks;

    TLSErrorState state = TLSErrorStateCreate();
    TLSCertificateList* list = TLSCertificateListCreate(&state);
    const size_t appended = TLSCertificateListAppendPem(list, text, size, &state);
    FUZZ_CHECK(IsReaderCode(state) && appended <= blocks);
    // Runs even when the append reported an error, so certificates kept from a partly bad text are
    // checked too.
    CheckListReparses(list, appended);
    TLSCertificateListFree(list);

    TLSErrorState derState = TLSErrorStateCreate();
    TLSCertificateList* single = TLSCertificateListParseDer(data, size, &derState);
    FUZZ_CHECK(IsReaderCode(derState) && (single != nullptr) == (derState.code == 0));
    if (single != nullptr)
        CheckListReparses(single, 1);
    TLSCertificateListFree(single);

    for (bool pem : {true, false})
    {
        // A fresh state for each pass keeps a PEM error out of the DER result.
        TLSErrorState keyState = TLSErrorStateCreate();
        TLSKey* key =
            pem ? TLSKeyParsePem(text, size, nullptr, 0, &keyState) : TLSKeyParseDer(data, size, nullptr, 0, &keyState);
        FUZZ_CHECK(IsReaderCode(keyState) && (key != nullptr) == (keyState.code == 0));
        if (key != nullptr)
        {
            uint8_t der[8192];
            FUZZ_CHECK(TLSKeyExportDer(TLSKeyGetRef(key, &keyState), der, sizeof(der), &keyState) > 0);
        }
        TLSKeyFree(key);
    }
    return 0;
}
