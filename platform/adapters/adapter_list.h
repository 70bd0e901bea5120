// The computer's network adapters in the shape the local-address lookup
// walks: a friendly name and the unicast addresses in order. On Linux every
// interface that is up, not loopback, of Ethernet link type and with an IPv4
// address is called "Ethernet"; the others keep their kernel name.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AdapterAddress {
    int family;             // AF_INET or AF_INET6
    std::string text;       // numeric form
    int prefix_length = 0;  // bits of the network prefix, 0 when unknown
};

struct AdapterInfo {
    std::string friendly_name;
    std::vector<AdapterAddress> unicast;
};

// Fills the list; false when the system's list could not be read.
using AdapterListProvider = std::function<bool(std::vector<AdapterInfo> &)>;

// The list from the current provider (the system's unless one was set).
bool adapter_list(std::vector<AdapterInfo> &out);

// Replaces the provider, e.g. by a test's own list; an empty one restores
// the system's.
void adapter_set_provider(AdapterListProvider provider);

// One interface as the system reports it, before naming.
struct AdapterInterface {
    std::string kernel_name;
    bool up;
    bool loopback;
    bool ethernet;  // link type Ethernet
    std::vector<AdapterAddress> unicast;
};

// The naming rule, kept apart from getifaddrs so it can be checked.
std::vector<AdapterInfo> adapter_name_interfaces(const std::vector<AdapterInterface> &interfaces);
