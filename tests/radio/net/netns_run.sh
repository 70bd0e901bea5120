#!/bin/sh
# Runs a network test in a private network namespace that has only loopback,
# so no datagram of the test can reach a real interface.
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
