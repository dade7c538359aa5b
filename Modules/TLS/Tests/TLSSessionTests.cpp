/*
 * Runs TLS sessions in memory and on one thread: a client and a server context exchange records
 * through two byte queues and take turns at the handshake. An empty queue makes the read callback
 * raise would-block, which returns control so that the other side can produce bytes. A typical
 * test creates an authority, issues an identity, builds a Connection, sets its callbacks before
 * the handshake, and then checks the verify results, failure codes and transferred data.
 * Identities and callback data are declared so that they are there for the whole handshake.
 */
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TLS/Tests/TLSTestCertificates.h"
#include "Tests/Support/TestCertificates.h"

#include <gtest/gtest.h>
#include <mbedtls/debug.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One direction of an in-memory connection: reads of an empty queue would block.
struct ByteQueue
{
    std::deque<uint8_t> bytes;
};

// One side's view of the connection: the queue it reads and the queue it writes. Both belong to
// someone else and must outlive the context that uses this endpoint.
struct Endpoint
{
    ByteQueue* in;
    ByteQueue* out;
    bool blockReads = false;
};

// Takes bytes from the front of the queue and may return fewer than asked for: with 3 bytes queued
// and 5 wanted it returns 3. With nothing to give it returns 0, and the raised would-block tells
// the caller to try again later and not to treat the stream as ended.
size_t ReadQueue(void* user, uint8_t* buffer, size_t length, TLSErrorState* state)
{
    Endpoint& endpoint = *static_cast<Endpoint*>(user);
    if (endpoint.blockReads || endpoint.in->bytes.empty())
    {
        TLSErrorStateRaise(state, TLSCode(TLSErrorCode::WouldBlock));
        return 0;
    }
    const size_t count = std::min(length, endpoint.in->bytes.size());
    std::copy_n(endpoint.in->bytes.begin(), count, buffer);
    endpoint.in->bytes.erase(endpoint.in->bytes.begin(), endpoint.in->bytes.begin() + static_cast<ptrdiff_t>(count));
    return count;
}

// Accepts the full length each time, because the queue grows as needed. A write therefore never
// blocks, and the state goes unused.
size_t WriteQueue(void* user, const uint8_t* bytes, size_t length, TLSErrorState*)
{
    Endpoint& endpoint = *static_cast<Endpoint*>(user);
    endpoint.out->bytes.insert(endpoint.out->bytes.end(), bytes, bytes + length);
    return length;
}

// A server's chain and key as the module's objects.
struct Identity
{
    // The list and the key are owned and freed by the destructor; the two refs below merely point
    // to them and end with them.
    TLSCertificateList* list = nullptr;
    TLSKey* key = nullptr;
    TLSRef listRef = kTLSInvalidHandle;
    TLSRef keyRef = kTLSInvalidHandle;
    TestDer leaf;

    // The chain must not be empty, and its first certificate is taken as the leaf. Its DER is kept
    // so that a test can compare it with what the peer received.
    explicit Identity(const TestServerIdentity& identity) : leaf(identity.chain.front())
    {
        TLSErrorState state = TLSErrorStateCreate();
        list = TLSCertificateListCreate(&state);
        // Appending in order keeps the leaf at index 0. One state serves the whole constructor:
        // the first failure stops the later steps and stays visible in the check at the end.
        for (const std::vector<uint8_t>& der : identity.chain)
            TLSCertificateListAppendDer(list, der.data(), der.size(), &state);
        key = TLSKeyParsePem(identity.privateKeyPem.data(), identity.privateKeyPem.size(), nullptr, 0, &state);
        listRef = TLSCertificateListGetRef(list, &state);
        keyRef = TLSKeyGetRef(key, &state);
        EXPECT_EQ(state.code, 0u);
    }
    // Contexts work with this object's refs, so the tests declare an Identity before the
    // Connection; destruction in reverse order then frees the contexts first.
    ~Identity()
    {
        TLSKeyFree(key);
        TLSCertificateListFree(list);
    }
};

// Exports twice: the first call gives the length for sizing the vector, the second fills it.
TestDer LeafOf(TLSRef chain)
{
    TLSErrorState state = TLSErrorStateCreate();
    const TLSRef leaf = TLSCertificateListGetCertificate(chain, 0, &state);
    TestDer der(TLSCertificateExportDer(leaf, nullptr, 0, &state));
    TLSCertificateExportDer(leaf, der.data(), der.size(), &state);
    return der;
}

// A client and a server over two queues.
struct Connection
{
    ByteQueue toServer;
    ByteQueue toClient;
    // The queues are crossed, so what one side writes the other reads. The endpoints point at this
    // object's queues and the contexts get the endpoints' addresses, so a Connection must not be
    // copied or moved once built.
    Endpoint clientEnd{&toClient, &toServer};
    Endpoint serverEnd{&toServer, &toClient};
    TLSContext* client = nullptr;
    TLSContext* server = nullptr;
    TLSVerifyResult clientResult = kTLSVerifyNotRun;
    TLSVerifyResult serverResult = kTLSVerifyNotRun;
    TLSErrorState clientFailure = TLSErrorStateCreate(); // the first code other than would-block
    TLSErrorState serverFailure = TLSErrorStateCreate();

    // The range limits the client alone; the server takes 0 to 2. The host is the name the client
    // asks for and may differ from the name in the identity's certificate.
    Connection(const Identity& identity, const char* host, TLSProtocolRange range = {0, 2})
    {
        TLSErrorState state = TLSErrorStateCreate();
        client = TLSContextCreateClient(range, {&ReadQueue, &WriteQueue, &clientEnd}, host, std::strlen(host), &state);
        server = TLSContextCreateServer({0, 2}, {&ReadQueue, &WriteQueue, &serverEnd}, identity.listRef,
                                        identity.keyRef, &state);
        EXPECT_EQ(state.code, 0u);
    }
    ~Connection()
    {
        TLSContextFree(client);
        TLSContextFree(server);
    }

    // One handshake call for one side, true when it ends without a code. Would-block means "not
    // yet" and is not recorded. Any other code goes into failure, and from then on the side is not
    // stepped again, so the first real failure is kept.
    static bool Step(TLSContext* context, TLSVerifyResult& result, TLSErrorState& failure)
    {
        if (failure.code != 0)
            return false;
        // A new state for each step: a would-block left from the previous round would stop this
        // one before it began.
        TLSErrorState state = TLSErrorStateCreate();
        result = TLSContextProcessHandshake(context, &state);
        if (state.code != 0 && !TLSStateHolds(state, TLSErrorCode::WouldBlock))
            failure = state;
        return state.code == 0;
    }

    // Both sides step until both are done or one fails; true when both finished.
    bool Handshake()
    {
        // The bound turns a stall, with both sides waiting for bytes, into a failed test and not
        // an endless loop.
        for (int round = 0; round < 100; ++round)
        {
            // Both sides step before either result is examined. Joining the two calls with &&
            // would skip the server while the client is still waiting for its answer. A side that
            // has finished is stepped again until the other catches up, so a repeated handshake
            // call must succeed and give the same result.
            const bool clientDone = Step(client, clientResult, clientFailure);
            const bool serverDone = Step(server, serverResult, serverFailure);
            if (clientDone && serverDone)
                return true;
            if (clientFailure.code != 0 || serverFailure.code != 0)
                return false;
        }
        return false;
    }
};

// Returns at most 256 bytes from one call. An empty string can mean would-block, closed or failed,
// so the caller has to look at the state it passed in.
std::string Read(TLSContext* context, TLSErrorState& state)
{
    uint8_t buffer[256];
    const size_t count = TLSContextRead(context, buffer, sizeof(buffer), &state);
    return std::string(reinterpret_cast<const char*>(buffer), count);
}

// Uses a state of its own, so a would-block still held by the test's state does not prevent the
// write.
void Write(TLSContext* context, const std::string& text)
{
    TLSErrorState state = TLSErrorStateCreate();
    EXPECT_EQ(TLSContextWrite(context, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &state),
              text.size());
    EXPECT_EQ(state.code, 0u);
}

// The store is built from the authority's certificate, so the authority has to be declared first.
struct Pki
{
    TestCertificateAuthority authority;
    TestTrustStore store{authority.GetCertificatePem()};
};
} // namespace

TEST(TLSSession, ClientAndServerShakeHandsToTls12AndExchangeDataUntilTheCloseNotification)
{
    Pki pki;
    Identity identity(pki.authority.Issue("localhost"));
    Connection connection(identity, "localhost");
    TLSErrorState early = TLSErrorStateCreate();
    // Before the handshake a read is refused as an invalid state. It is not reported as
    // would-block, since waiting alone would not help.
    EXPECT_EQ(Read(connection.client, early), "");
    EXPECT_EQ(early.code, TLSCode(TLSErrorCode::InvalidState));

    ASSERT_TRUE(connection.Handshake());
    EXPECT_EQ(connection.clientResult, kTLSVerifySuccess); // the system store knows the authority
    TLSErrorState state = TLSErrorStateCreate();
    // Both ends allow 0 to 2 and settle on the highest value they share.
    EXPECT_EQ(TLSContextGetProtocol(connection.client, &state), 2u);
    EXPECT_NE(TLSContextGetCipherSuite(connection.client, &state), kTLSInvalidCipherSuite);
    EXPECT_EQ(TLSContextGetCipherSuite(connection.client, &state), TLSContextGetCipherSuite(connection.server, &state));
    EXPECT_EQ(state.code, 0u);

    // An empty stream would block, and a later call goes on.
    EXPECT_EQ(Read(connection.client, state), "");
    EXPECT_EQ(state.code, TLSCode(TLSErrorCode::WouldBlock));
    Write(connection.server, "hello client");
    // The state above holds would-block, and reading with it would return nothing. Clearing the
    // code this way is what lets the session go on.
    state = TLSErrorStateCreate();
    EXPECT_EQ(Read(connection.client, state), "hello client");
    Write(connection.client, "hello server");
    EXPECT_EQ(Read(connection.server, state), "hello server");
    EXPECT_EQ(state.code, 0u);

    EXPECT_EQ(TLSContextNotifyClose(connection.server, &state), 0);
    // The text is empty as it is for would-block, but the code is StreamClosed: no more data will
    // follow.
    EXPECT_EQ(Read(connection.client, state), "");
    EXPECT_EQ(state.code, TLSCode(TLSErrorCode::StreamClosed));
    TLSErrorState after = TLSErrorStateCreate();
    // After the close the query raises too and returns 3, which lies outside the 0 to 2 that a
    // session can negotiate.
    EXPECT_EQ(TLSContextGetProtocol(connection.client, &after), 3u);
    EXPECT_EQ(after.code, TLSCode(TLSErrorCode::StreamClosed));
}

TEST(TLSSession, CreationChecksItsRangeAndCallbacks)
{
    Pki pki;
    Identity identity(pki.authority.Issue("localhost"));
    ByteQueue queue;
    // One queue serves both directions, which is enough because no handshake runs in this test.
    Endpoint endpoint{&queue, &queue};
    struct Case
    {
        const char* name;
        TLSProtocolRange range;
        bool withRead;
        bool session;
        uint64_t raw;
    };
    // Each row raises InvalidArgument, but the results differ. A minimum of 3 still gives a
    // context and puts the 3 in raw, while an inverted range or a missing callback gives null with
    // raw 0. A returned context is therefore no proof of success, and it has to be freed even when
    // a code was raised.
    const Case cases[] = {
        {"minimum 3", {3, 3}, true, true, 3},
        {"inverted", {2, 1}, true, false, 0},
        {"no read callback", {0, 2}, false, false, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TLSErrorState state = TLSErrorStateCreate();
        TLSContext* client = TLSContextCreateClient(
            test.range, {test.withRead ? &ReadQueue : nullptr, &WriteQueue, &endpoint}, "localhost", 9, &state);
        EXPECT_EQ(client != nullptr, test.session);
        EXPECT_EQ(state.code, TLSCode(TLSErrorCode::InvalidArgument));
        EXPECT_EQ(state.raw, test.raw);
        // Two of the rows pass null here, so freeing must accept it.
        TLSContextFree(client);
    }
    TLSErrorState state = TLSErrorStateCreate();
    // A server needs a certificate list: the invalid handle is refused even though the key is
    // valid.
    EXPECT_EQ(TLSContextCreateServer({0, 2}, {&ReadQueue, &WriteQueue, &endpoint}, kTLSInvalidHandle, identity.keyRef,
                                     &state),
              nullptr);
    EXPECT_EQ(state.code, TLSCode(TLSErrorCode::InvalidArgument));
}

TEST(TLSSession, AnUntrustedServerCompletesTheHandshakeWithItsFlagsAndAFailingVerifyCallbackStopsIt)
{
    Pki pki;
    // This authority is not the one in the trust store, so certificates issued by it cannot be
    // traced to a trusted root.
    const TestCertificateAuthority stranger("Stranger Authority");
    Identity identity(stranger.Issue("localhost"));
    {
        Connection connection(identity, "localhost");
        ASSERT_TRUE(connection.Handshake());
        // A failed verification does not end the handshake by itself. It shows up in the result,
        // and the connection carries data all the same, so the caller has to check the result and
        // decide.
        EXPECT_EQ(connection.clientResult, kTLSVerifyNotTrusted);
        Write(connection.server, "still usable");
        TLSErrorState state = TLSErrorStateCreate();
        EXPECT_EQ(Read(connection.client, state), "still usable");
    }
    Connection connection(identity, "localhost");
    TLSErrorState state = TLSErrorStateCreate();
    // The callback raises a code and also returns success, to show which one counts. The raised
    // code wins: the handshake stops with InternalError and the result stays at kTLSVerifyNotRun.
    TLSContextSetVerifyCallback(
        connection.client,
        [](void*, TLSRef, TLSErrorState* verifyState) -> TLSVerifyResult
        {
            TLSErrorStateRaise(verifyState, TLSCode(TLSErrorCode::InternalError));
            return kTLSVerifySuccess;
        },
        nullptr, &state);
    EXPECT_FALSE(connection.Handshake());
    EXPECT_EQ(connection.clientResult, kTLSVerifyNotRun);
    EXPECT_EQ(connection.clientFailure.code, TLSCode(TLSErrorCode::InternalError));
}

TEST(TLSSession, CipherSuiteListsRefuseTheInvalidSuiteAndKeepTheEarlierList)
{
    Pki pki;
    Identity identity(pki.authority.Issue("localhost"));
    Connection connection(identity, "localhost");
    TLSErrorState state = TLSErrorStateCreate();
    const uint32_t chosen[] = {MBEDTLS_TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256};
    TLSContextSetCipherSuites(connection.client, chosen, 1, &state);
    // The first suite is usable and the second is not. The list is refused as a whole, so the
    // usable one must not take effect either; the suite negotiated below is still the AES-128 one
    // set earlier.
    const uint32_t refused[] = {MBEDTLS_TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384, kTLSInvalidCipherSuite};
    TLSContextSetCipherSuites(connection.client, refused, 2, &state);
    EXPECT_EQ(state.code, TLSCode(TLSErrorCode::InvalidArgument));
    ASSERT_TRUE(connection.Handshake());
    TLSErrorState after = TLSErrorStateCreate();
    EXPECT_EQ(TLSContextGetCipherSuite(connection.client, &after),
              static_cast<uint32_t>(MBEDTLS_TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256));
}

namespace
{
// User data for PickByName: the identities to choose from, which are not owned, and a log of the
// names it was asked for.
struct NamedIdentities
{
    Identity* first;
    Identity* second;
    std::vector<std::string> asked;
};

// Hands out refs to the identity that matches the name; any name other than second.test gets the
// first. The name is read by its length, so it need not end in a null character. The log shows the
// tests how often the hook ran and with what.
void PickByName(void* user, TLSContext*, const char* name, size_t length, const void*, size_t, TLSRef* list,
                TLSRef* key, TLSErrorState*)
{
    NamedIdentities& named = *static_cast<NamedIdentities*>(user);
    named.asked.emplace_back(name, length);
    Identity* identity = named.asked.back() == "second.test" ? named.second : named.first;
    *list = identity->listRef;
    *key = identity->keyRef;
}

// Copies the peer's leaf out as DER, so the test can compare it after the handshake without
// keeping the ref. It accepts any chain; the judgement is left to the test.
TLSVerifyResult KeepPeerLeaf(void* user, TLSRef chain, TLSErrorState*)
{
    *static_cast<TestDer*>(user) = LeafOf(chain);
    return kTLSVerifySuccess;
}
} // namespace

TEST(TLSSession, TheServerNameHookPicksTheCertificateOfTheNameTheClientAsksFor)
{
    Pki pki;
    Identity first(pki.authority.Issue("first.test"));
    Identity second(pki.authority.Issue("second.test"));
    // The server starts with the certificate for first.test while the client asks for second.test.
    // Without the hook the client would be shown the first one, so seeing the second proves that
    // the hook's choice replaced it.
    Connection connection(first, "second.test");
    NamedIdentities named{&first, &second, {}};
    TestDer seen;
    TLSErrorState state = TLSErrorStateCreate();
    TLSContextSetCertificateCallback(connection.server, &PickByName, &named, &state);
    TLSContextSetVerifyCallback(connection.client, &KeepPeerLeaf, &seen, &state);
    ASSERT_TRUE(connection.Handshake());
    // Comparing with a one-element vector also checks that the hook ran exactly once.
    EXPECT_EQ(named.asked, std::vector<std::string>{"second.test"});
    EXPECT_EQ(seen, second.leaf);
}

TEST(TLSSession, ARequestedClientCertificateReachesTheServersVerifyCallbackAndTraceLinesArrive)
{
    Pki pki;
    Identity serverIdentity(pki.authority.Issue("localhost"));
    Identity clientIdentity(pki.authority.Issue("client.test"));
    Connection connection(serverIdentity, "localhost");
    TLSErrorState state = TLSErrorStateCreate();
    TLSCertificateList* authorities = TLSCertificateListCreate(&state);
    const std::vector<uint8_t>& root = pki.authority.GetCertificateDer();
    TLSCertificateListAppendDer(authorities, root.data(), root.size(), &state);
    TLSContextRequireClientAuthentication(connection.server, TLSCertificateListGetRef(authorities, &state), &state);
    // Both entries are the same identity, so whatever name the hook receives, the client offers
    // this certificate.
    NamedIdentities offered{&clientIdentity, &clientIdentity, {}};
    TLSContextSetCertificateCallback(connection.client, &PickByName, &offered, &state);
    TestDer seen;
    TLSContextSetVerifyCallback(connection.server, &KeepPeerLeaf, &seen, &state);
    size_t lines = 0;
    // The lambda captures nothing, as a plain function pointer is needed; the counter reaches it
    // through the user pointer.
    TLSContextSetTraceCallback(
        connection.client, [](void* user, TLSContext*, const char*, size_t) { ++*static_cast<size_t*>(user); }, &lines,
        &state);
    EXPECT_EQ(state.code, 0u);
    const bool done = connection.Handshake();
    // The debug threshold is global to Mbed TLS. It is reset before the assertion, which can leave
    // the test early and would otherwise let tracing go on in later tests.
    mbedtls_debug_set_threshold(0);
    ASSERT_TRUE(done);
    // On the client's side the hook is given the host name the client was created with.
    EXPECT_EQ(offered.asked, std::vector<std::string>{"localhost"});
    EXPECT_EQ(seen, clientIdentity.leaf);
    // This is KeepPeerLeaf's own answer. It shows that the callback's result reaches the server,
    // not that the chain was checked against the authorities.
    EXPECT_EQ(connection.serverResult, kTLSVerifySuccess);
    EXPECT_GT(lines, 0u);
    TLSCertificateListFree(authorities);
}
