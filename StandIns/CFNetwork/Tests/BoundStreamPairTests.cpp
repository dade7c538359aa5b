#include "StandIns/CFNetwork/BoundStreamPair.h"

#include "StandIns/CFNetwork/URLSession.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(BoundStreamPair, WriterBlocksUntilTheReaderMakesRoomWhenTheBufferIsFull)
{
    BoundStreamPair pair(4);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(pair.Write(bytes, 10), 4); // only what fits
    std::atomic<int> readable{0};
    std::thread writer([&] {
        EXPECT_EQ(pair.Write(bytes + 4, 6), 4); // after the reader took the first four
        pair.CloseOutput();
    });
    uint8_t out[16] = {};
    size_t copied = 0;
    EXPECT_EQ(pair.Read(out, sizeof(out), copied, [&] { ++readable; }), BoundStreamPair::ReadStatus::Bytes);
    EXPECT_EQ(copied, 4u);
    writer.join();
    EXPECT_EQ(pair.Read(out, 2, copied, [&] { ++readable; }), BoundStreamPair::ReadStatus::Bytes);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(pair.Read(out, sizeof(out), copied, [&] { ++readable; }), BoundStreamPair::ReadStatus::Bytes);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(pair.Read(out, sizeof(out), copied, [&] { ++readable; }), BoundStreamPair::ReadStatus::AtEnd);
    EXPECT_EQ(readable.load(), 0);
}

TEST(BoundStreamPair, ReaderIsToldOnceWhenBytesArriveAfterItFoundNone)
{
    BoundStreamPair pair(8);
    std::atomic<int> readable{0};
    uint8_t out[8];
    size_t copied = 0;
    EXPECT_EQ(pair.Read(out, sizeof(out), copied, [&] { ++readable; }), BoundStreamPair::ReadStatus::WouldWait);
    const uint8_t byte = 7;
    EXPECT_EQ(pair.Write(&byte, 1), 1);
    EXPECT_EQ(pair.Write(&byte, 1), 1);
    EXPECT_EQ(readable.load(), 1);
    pair.CloseInput();
    EXPECT_EQ(pair.Write(&byte, 1), -1);
}

TEST(URLSession, MapCurlResultAnswersThePlatformCodeOfEachFailure)
{
    struct Case
    {
        CURLcode curl;
        URLErrorCode platform;
    };
    const Case cases[] = {
        {CURLE_OPERATION_TIMEDOUT, URLErrorCode::TimedOut},
        {CURLE_COULDNT_CONNECT, URLErrorCode::CannotConnectToHost},
        {CURLE_COULDNT_RESOLVE_HOST, URLErrorCode::CannotFindHost},
        {CURLE_GOT_NOTHING, URLErrorCode::NetworkConnectionLost},
        {CURLE_RECV_ERROR, URLErrorCode::NetworkConnectionLost},
        {CURLE_UNSUPPORTED_PROTOCOL, URLErrorCode::UnsupportedURL},
        {CURLE_URL_MALFORMAT, URLErrorCode::UnsupportedURL},
        {CURLE_PEER_FAILED_VERIFICATION, URLErrorCode::ServerCertificateUntrusted},
        {CURLE_SSL_CONNECT_ERROR, URLErrorCode::SecureConnectionFailed},
        {CURLE_SSL_CERTPROBLEM, URLErrorCode::SecureConnectionFailed},
        {CURLE_BAD_CONTENT_ENCODING, URLErrorCode::CannotDecodeContentData},
        {CURLE_WRITE_ERROR, URLErrorCode::Unknown},
        {CURLE_OUT_OF_MEMORY, URLErrorCode::Unknown},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.curl);
        EXPECT_EQ(MapCurlResult(test.curl), test.platform);
    }
}
