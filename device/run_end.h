// However a run ends once the connection is open (a signal, a failed self-test, a
// usage error, a lost port), the target is powered down first.
#pragma once

// The connection has opened: signals and every exit power the target down.
void guard_connection();
// progShutdown has powered the target down and closed the port.
void connection_closed();
