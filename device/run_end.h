// However a run ends once the connection is open (a signal, a failed self-test, a
// usage error, a lost port), the target is powered down first.
#pragma once

#include "device/programmer.h"

// The connection of `p` has opened: signals and every exit power its target down.
void guard_connection(Programmer& p);
// close_connection has powered the target of `p` down and closed the port.
void connection_closed(Programmer& p);
