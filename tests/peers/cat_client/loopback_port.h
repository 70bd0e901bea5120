// TCP ports on 127.0.0.1 for the CAT clients that serve their rig to other
// programs on loopback (Hamlib's rig daemon, flrig's XML-RPC server).
#pragma once

// A port on 127.0.0.1 that nothing holds at the moment, 0 when none is had.
int loopback_free_port();
// True when something takes connections on the port of 127.0.0.1.
bool loopback_accepts(int port);
// A connected TCP socket to the port of 127.0.0.1, -1 when none takes it.
int loopback_connect(int port);
