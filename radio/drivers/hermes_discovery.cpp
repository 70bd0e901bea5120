/*
 * Finds a radio by asking and listening in rounds. In each round one request goes to every target
 * of the plan, replies are gathered until a time window closes, and a free radio is picked from
 * them, the preferred one if it answered. The first round with a free radio ends the search;
 * otherwise the search runs through all its rounds, so its length is about rounds times wait_ms.
 * The caller owns the socket, which must already allow broadcast when the targets need it.
 */
#include "radio/drivers/hermes_discovery.h"

#include "core/settings.h"
#include "radio/net/net.h"
#include "radio/sdrio_log_limit.h"

#include <QDebug>
#include <QElapsedTimer>

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string address_text(uint32_t host_order)
{
    in_addr a{};
    a.s_addr = htonl(host_order);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// A send that fails does not stop the others, so one unreachable target does not keep the rest
// from being asked.
void send_requests(const NetBackend &sockets, int socket, const HermesDiscoveryPlan &plan)
{
    uint8_t request[kHermesDiscoveryRequestSize];
    hermes_build_discovery_request(request);
    for (uint32_t target : plan.targets) {
        if (debug_enabled) {
            if (plan.direct)
                qDebug("Sending Discovery command to the radio at (%s) named in the device arguments",
                       address_text(target).c_str());
            else
                qDebug("Broadcasting Discovery command to (%s)", address_text(target).c_str());
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kHermesPort);
        to.sin_addr.s_addr = htonl(target);
        if (sockets.sendto(socket, request, sizeof request, &to) < 0 && debug_enabled)
            qDebug("Discovery request failed errno=%d", errno);
    }
}

void log_found(const HermesFound &found)
{
    const uint8_t *m = found.reply.mac;
    qDebug("Discovery received from %s MAC %02x-%02x-%02x-%02x-%02x-%02x", found.address, m[0], m[1], m[2], m[3],
           m[4], m[5]);
    char line[128];
    std::snprintf(line, sizeof line, "Board Type: %d Vers: %d.%d Receivers: %d", found.reply.board_type,
                  found.reply.code_version / 10, found.reply.code_version % 10, found.reply.receivers);
    qDebug("%s", line);
    if (found.reply.busy)
        qDebug("Hermes: the radio at %s is busy (streaming to another host) and is passed over", found.address);
}

// Takes every datagram that arrives until the window closes; a flood of
// anything ends with the window, never earlier.
void collect_replies(const NetBackend &sockets, int socket, int wait_ms, std::vector<HermesFound> &found, SdrioLogLimit &ignored)
{
    QElapsedTimer window;
    window.start();
    for (;;) {
        // Worked out anew for each datagram, so the waits together never exceed the window: after
        // 150 of 200 ms the next wait is at most 50 ms.
        const int remaining = wait_ms - int(window.elapsed());
        // A timeout and a failed wait both end the round.
        if (remaining <= 0 || sockets.wait_readable(socket, remaining) <= 0)
            return;
        uint8_t datagram[kHermesFrameSize];
        HermesFound reply{};
        const int n = sockets.readfrom(socket, datagram, sizeof datagram, &reply.from, false);
        if (n <= 0)
            continue;
        // A length beyond the buffer is refused before the parser sees it, since only the buffer's
        // bytes are there to read.
        if (n > int(sizeof datagram) || !hermes_parse_discovery_reply(datagram, n, &reply.reply)) {
            if (ignored.allow())
                qDebug("Discovery ignored a %d-byte datagram that is no radio's reply (%d more held back)", n,
                       ignored.take_held_back());
            continue;
        }
        // s_addr is in network order, so its bytes in memory are already the four numbers as they
        // are written.
        const auto *a = reinterpret_cast<const uint8_t *>(&reply.from.sin_addr.s_addr);
        std::snprintf(reply.address, sizeof reply.address, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        // A radio can answer both the subnet and the general broadcast, and is kept once, by its
        // IP address.
        bool known = false;
        for (const HermesFound &f : found)
            known = known || f.from.sin_addr.s_addr == reply.from.sin_addr.s_addr;
        if (known)
            continue;
        log_found(reply);
        found.push_back(reply);
    }
}

}  // namespace

std::string hermes_targets_text(const HermesDiscoveryPlan &plan)
{
    std::string text;
    for (uint32_t target : plan.targets)
        text += (text.empty() ? "" : " / ") + address_text(target);
    return text;
}

bool hermes_discover(const NetBackend &sockets, int socket, const HermesDiscoveryPlan &plan, HermesFound *chosen, std::string *busy)
{
    SdrioLogLimit ignored;
    for (int round = 0; round < plan.rounds; ++round) {
        // The list starts empty in each round, so a radio that was busy in one round can be taken
        // when it answers free in a later one.
        std::vector<HermesFound> found;
        send_requests(sockets, socket, plan);
        collect_replies(sockets, socket, plan.wait_ms, found, ignored);
        const HermesFound *free_radio = nullptr;
        for (const HermesFound &f : found) {
            if (f.reply.busy) {
                // The last busy radio heard is the one named. The text may also be set when the
                // search succeeds, so it means something only after false.
                if (busy)
                    *busy = f.address;
                continue;
            }
            if (!free_radio || (plan.preferred == f.address && plan.preferred != free_radio->address))
                free_radio = &f;
        }
        // free_radio points into this round's list, so the radio is copied out before the list
        // goes away.
        if (free_radio) {
            if (!plan.preferred.empty() && plan.preferred != free_radio->address)
                qDebug("Hermes: the radio at %s did not answer free; taking the radio at %s",
                       plan.preferred.c_str(), free_radio->address);
            *chosen = *free_radio;
            return true;
        }
    }
    return false;
}
