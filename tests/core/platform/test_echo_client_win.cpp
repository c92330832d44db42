// The ICMP client on Windows (IcmpSendEcho), against this machine only.
#include <gtest/gtest.h>

#include "platform/echo_client.h"
#include "util/errors.h"

using namespace varnisto;

TEST(IcmpEchoClientWindows, LoopbackAnswers) {
    IcmpEchoClient client;
    EXPECT_EQ(client.echo("127.0.0.1", "127.0.0.1"), EchoResult::Reply);
    EXPECT_EQ(client.last_method(), IcmpMethod::IcmpHelper);
    // Another request on the same client, with data longer than the packet.
    EXPECT_EQ(client.echo("127.0.0.1", std::string(2000, 'x')), EchoResult::Reply);
}

TEST(IcmpEchoClientWindows, SmallestPacketStillAnswers) {
    IcmpEchoOptions options;
    options.packet_size = 8;  // the header alone: no data at all
    IcmpEchoClient client(options);
    EXPECT_EQ(client.echo("127.0.0.1", "127.0.0.1"), EchoResult::Reply);
}

TEST(IcmpEchoClientWindows, EmptyAddressIsAnError) {
    IcmpEchoClient client;
    EXPECT_THROW(client.echo("", ""), VarnistoError);
    EXPECT_EQ(client.last_method(), IcmpMethod::None);
}
