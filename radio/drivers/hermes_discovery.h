// Finding the radio: discovery requests to every target, every reply
// collected for a bounded window, busy radios passed over, the radio named
// in the device arguments preferred.
#pragma once

#include "radio/drivers/hermes_frames.h"

#include <netinet/in.h>

#include <string>
#include <vector>

struct HermesFound {
    sockaddr_in from;
    char address[32];
    hermes_discovery_reply reply;
};

struct HermesDiscoveryPlan {
    std::vector<uint32_t> targets;  // host order
    bool direct = false;            // the targets name the radio itself
    std::string preferred;          // the address to take first, when free
    int rounds = 10;
    int wait_ms = 200;
};

struct NetBackend;

// Runs the rounds on `socket` (one of `sockets`) until a round found a free radio; that radio
// goes to `chosen`. Every radio found is logged. False when none was free;
// `busy`, when given, then names a radio that answered busy (empty when none
// answered at all).
bool hermes_discover(const NetBackend &sockets, int socket, const HermesDiscoveryPlan &plan, HermesFound *chosen,
                     std::string *busy = nullptr);
// The plan's targets for the operator: "10.0.0.255 / 255.255.255.255".
std::string hermes_targets_text(const HermesDiscoveryPlan &plan);
