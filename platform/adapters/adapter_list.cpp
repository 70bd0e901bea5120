/*
 * Reads the system's interface entries, gathers them by kernel name and turns them into named
 * adapters with their addresses. adapter_list is the way in: it asks the provider that was set, or
 * else system_adapters, which leaves the naming to adapter_name_interfaces. The provider is the
 * only shared state and is reached under provider_mutex.
 */
#include "platform/adapters/adapter_list.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

std::mutex provider_mutex;
AdapterListProvider current_provider;

// getifaddrs reports an interface once per address, so entries of one name are merged here. The
// reference holds only until the next call, as push_back may move the elements.
AdapterInterface &interface_named(std::vector<AdapterInterface> &list, const char *name)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [name](const AdapterInterface &a) { return a.kernel_name == name; });
    if (it != list.end())
        return *it;
    list.push_back(AdapterInterface{name, false, false, false, {}});
    return list.back();
}

int prefix_of(const sockaddr *mask)
{
    if (mask == nullptr || mask->sa_family != AF_INET)
        return 0;
    return __builtin_popcount(reinterpret_cast<const sockaddr_in *>(mask)->sin_addr.s_addr);
}

void add_address(AdapterInterface &adapter, const sockaddr *address, const sockaddr *mask)
{
    char text[INET6_ADDRSTRLEN] = {};
    // Anything but AF_INET is read as IPv6, so callers must pass only these two families.
    const void *raw = address->sa_family == AF_INET
                          ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address)->sin_addr)
                          : static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    if (inet_ntop(address->sa_family, raw, text, sizeof text))
        adapter.unicast.push_back({address->sa_family, text, prefix_of(mask)});
}

bool system_adapters(std::vector<AdapterInfo> &out)
{
    ifaddrs *head = nullptr;
    if (getifaddrs(&head) != 0)
        return false;
    // Frees the system's list on every way out, exceptions included.
    std::unique_ptr<ifaddrs, void (*)(ifaddrs *)> guard(head, freeifaddrs);
    std::vector<AdapterInterface> interfaces;
    for (const ifaddrs *ifa = head; ifa; ifa = ifa->ifa_next) {
        AdapterInterface &adapter = interface_named(interfaces, ifa->ifa_name);
        adapter.up = adapter.up || (ifa->ifa_flags & IFF_UP);
        adapter.loopback = adapter.loopback || (ifa->ifa_flags & IFF_LOOPBACK);
        // An entry may carry no address; its flags have been taken by now.
        if (!ifa->ifa_addr)
            continue;
        const int family = ifa->ifa_addr->sa_family;
        // The link type comes only with the AF_PACKET entry; an interface without one stays
        // non-Ethernet.
        if (family == AF_PACKET)
            adapter.ethernet = reinterpret_cast<const sockaddr_ll *>(ifa->ifa_addr)->sll_hatype == ARPHRD_ETHER;
        else if (family == AF_INET || family == AF_INET6)
            add_address(adapter, ifa->ifa_addr, ifa->ifa_netmask);
    }
    out = adapter_name_interfaces(interfaces);
    return true;
}

}  // namespace

std::vector<AdapterInfo> adapter_name_interfaces(const std::vector<AdapterInterface> &interfaces)
{
    std::vector<AdapterInfo> out;
    for (const AdapterInterface &a : interfaces) {
        const bool has_ipv4 = std::any_of(a.unicast.begin(), a.unicast.end(),
                                          [](const AdapterAddress &u) { return u.family == AF_INET; });
        // Several interfaces can pass and then share the name "Ethernet"; one with IPv6 addresses
        // alone keeps its kernel name.
        const bool wired = a.up && !a.loopback && a.ethernet && has_ipv4;
        out.push_back({wired ? "Ethernet" : a.kernel_name, a.unicast});
    }
    return out;
}

bool adapter_list(std::vector<AdapterInfo> &out)
{
    AdapterListProvider provider;
    {
        std::lock_guard lock(provider_mutex);
        // Copied under the lock and called after it is released, so a provider may itself call
        // adapter_set_provider without a deadlock.
        provider = current_provider;
    }
    out.clear();
    // An empty std::function tests false, which selects the system's list.
    return provider ? provider(out) : system_adapters(out);
}

void adapter_set_provider(AdapterListProvider provider)
{
    std::lock_guard lock(provider_mutex);
    // A call of adapter_list that has already copied the old provider finishes with it.
    current_provider = std::move(provider);
}
