// The global transfer handler set: a request goes to the handlers in the order they were added until
// one takes it; a handler is in the set once, and removing it leaves the others.
#include "Runtime/MonoSerialization/ScriptFieldTransferHandlers.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptFieldTransferHandlersTests
{
namespace
{
std::string s_Asked;

bool TakesKind20(const ScriptFieldTransferRequest& request)
{
    s_Asked += "a";
    return request.kind == 20;
}

bool TakesKinds20And21(const ScriptFieldTransferRequest& request)
{
    s_Asked += "b";
    return request.kind == 20 || request.kind == 21;
}

TEST(ScriptFieldTransferHandlers, AsksHandlersInOrderUntilOneTakesTheRequest)
{
    RegisterTransferHandler(&TakesKind20);
    RegisterTransferHandler(&TakesKinds20And21);
    RegisterTransferHandler(&TakesKind20); // already in the set
    RegisterTransferHandler(nullptr);
    struct Case
    {
        uint8_t kind;
        bool taken;
        const char* asked;
    };
    const Case cases[] = {{20, true, "a"}, {21, true, "ab"}, {22, false, "ab"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind));
        s_Asked.clear();
        ScriptFieldTransferRequest request;
        request.kind = c.kind;
        EXPECT_EQ(TransferScriptFieldsByHandler(request), c.taken);
        EXPECT_EQ(s_Asked, c.asked);
    }

    UnregisterTransferHandler(&TakesKind20);
    EXPECT_FALSE(IsTransferHandlerRegistered(&TakesKind20));
    s_Asked.clear();
    ScriptFieldTransferRequest request;
    request.kind = 20;
    EXPECT_TRUE(TransferScriptFieldsByHandler(request));
    EXPECT_EQ(s_Asked, "b");
    UnregisterTransferHandler(&TakesKinds20And21);
    EXPECT_FALSE(TransferScriptFieldsByHandler(request));
}
} // namespace
} // namespace ScriptFieldTransferHandlersTests
