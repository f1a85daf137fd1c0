#include "link/transport.h"

// The transports are interfaces; this unit gives them their meta-object code.
