// A server's certificate chain as the trust evaluation gets it from a TLS handshake: the input is cut
// into certificates, each a two-byte big-endian length and that many DER bytes (a short last one takes
// what is left), evaluated for "localhost" against the system trust store. An evaluation runs for any
// chain that has a certificate and answers one of the four results it gives; a chain that does not
// parse is a fatal failure marked malformed; a proceed chain starts with the server's own certificate.
#include "StandIns/Security/SecTrust.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<SecCertificateData> chain;
    size_t at = 0;
    while (at < size && chain.size() < 8)
    {
        size_t length = size - at;
        if (size - at >= 2)
        {
            length = std::min<size_t>(static_cast<size_t>(data[at]) << 8 | data[at + 1], size - at - 2);
            at += 2;
        }
        chain.emplace_back(data + at, data + at + length);
        at += length;
    }
    SecTrust trust(chain, "localhost");
    SecTrustResult result = SecTrustResult::Invalid;
    const bool evaluated = trust.Evaluate(result);
    FUZZ_CHECK(evaluated == !chain.empty());
    if (!evaluated)
        return 0;
    FUZZ_CHECK(result == SecTrustResult::Proceed || result == SecTrustResult::RecoverableTrustFailure ||
               result == SecTrustResult::FatalTrustFailure || result == SecTrustResult::OtherError);
    if (HasTrustFailure(trust.GetFailures(), SecTrustFailure::Malformed))
        FUZZ_CHECK(result == SecTrustResult::FatalTrustFailure);
    if (result == SecTrustResult::Proceed)
        FUZZ_CHECK(!trust.GetEvaluatedChain().empty() && trust.GetEvaluatedChain().front() == chain.front());
    return 0;
}
