// The local address chosen from the adapter list, and the naming of the
// system's interfaces.
#include "platform/adapters/adapter_list.h"
#include "radio/net/net.h"
#include "tests/support/log_capture.h"

#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks which local address is chosen and what names interfaces are given. The table tests put
// fixed adapters in place of the system's list through a provider, then compare the result, the
// caller's text and the log; the naming tests hand interfaces straight to the naming function or
// read the real list. The provider outlives the call that sets it, so each test that sets one puts
// an empty one back.
struct AddressCase {
    const char *name;
    std::vector<AdapterInfo> adapters;
    // Zero even in the rows where no address is found; 1 is for a list that could not be read, as
    // LocalAddressList checks.
    int result;
    const char *text;  // "unchanged" keeps the caller's text
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the struct's raw
// bytes.
void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class LocalAddress : public ::testing::TestWithParam<AddressCase> {
protected:
    // Runs after a failed assertion too, so a provider that refers to one row's case is not left
    // behind.
    void TearDown() override { adapter_set_provider({}); }
};

TEST_P(LocalAddress, PicksTheLastIpv4OfTheFirstEthernetAdapter)
{
    const AddressCase &c = GetParam();
    adapter_set_provider([&c](std::vector<AdapterInfo> &out) {
        out = c.adapters;
        return true;
    });
    LogCapture log;
    char text[32] = "unchanged";
    EXPECT_EQ(net_get_local_address(text), c.result);
    EXPECT_STREQ(text, c.text);
    // The address is logged only when one was found, so rows that keep the caller's text expect no
    // such line.
    if (std::strcmp(c.text, "unchanged") != 0) {
        EXPECT_TRUE(log.has(std::string("Hostname: ") + c.text + "\n"));
    }
}

const AdapterAddress v4(const char *t) { return {AF_INET, t}; }
const AdapterAddress v6(const char *t) { return {AF_INET6, t}; }

INSTANTIATE_TEST_SUITE_P(
    Table, LocalAddress,
    ::testing::Values(
        AddressCase{"wifiThenEthernet2",
                    {{"Wi-Fi", {v4("10.0.0.5")}}, {"Ethernet 2", {v4("192.168.1.10"), v6("fe80::1"), v4("192.168.1.11")}}},
                    0, "192.168.1.11"},
        AddressCase{"ipv6OnlyEthernetPassedOver",
                    {{"Ethernet", {v6("fe80::2")}}, {"Ethernet", {v4("127.0.0.1")}}}, 0, "127.0.0.1"},
        AddressCase{"nameIsCaseSensitive", {{"ethernet", {v4("10.1.1.1")}}}, 0, "unchanged"},
        AddressCase{"noEthernet", {{"lo", {v4("127.0.0.1")}}, {"wlan0", {v4("10.0.0.7")}}}, 0, "unchanged"},
        AddressCase{"badTextSkipped", {{"Ethernet", {v4("192.168.7.1"), v4("not-an-address")}}}, 0, "192.168.7.1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocalAddressList, UnreadableListGivesOne)
{
    adapter_set_provider([](std::vector<AdapterInfo> &) { return false; });
    char text[32] = "kept";
    EXPECT_EQ(net_get_local_address(text), 1);
    EXPECT_STREQ(text, "kept");
    // There is no fixture here to do this, so the test resets the provider itself.
    adapter_set_provider({});
}

TEST(AdapterNaming, OnlyUpWiredEthernetWithIpv4IsCalledEthernet)
{
    // The three flags are up, loopback and Ethernet link type. Each row after eth0 misses exactly
    // one condition.
    const std::vector<AdapterInterface> interfaces = {
        {"lo", true, true, false, {v4("127.0.0.1")}},
        {"eth0", true, false, true, {v6("fe80::3"), v4("192.168.1.20")}},
        {"eth1", false, false, true, {v4("192.168.2.20")}},   // down
        {"wlan0", true, false, false, {v4("10.0.0.9")}},      // not Ethernet link type
        {"eth2", true, false, true, {v6("fe80::4")}},         // no IPv4
    };
    const std::vector<AdapterInfo> named = adapter_name_interfaces(interfaces);
    // No interface is dropped and the order stays; those that do not qualify keep their system
    // name. The size is asserted because the loop and the check after it index by position.
    ASSERT_EQ(named.size(), 5u);
    const char *expected[] = {"lo", "Ethernet", "eth1", "wlan0", "eth2"};
    for (size_t k = 0; k < named.size(); ++k)
        EXPECT_EQ(named[k].friendly_name, expected[k]) << k;
    // The IPv6 address stays in the list: IPv4 decides the name but does not filter the addresses.
    EXPECT_EQ(named[1].unicast.size(), 2u);
}

TEST(AdapterNaming, SystemListIsReadable)
{
    std::vector<AdapterInfo> adapters;
    ASSERT_TRUE(adapter_list(adapters));
    EXPECT_FALSE(adapters.empty());  // loopback at least
}

}  // namespace
