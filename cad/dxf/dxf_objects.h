// The OBJECTS section's helpers (dictionaries, layouts, image reactors)
// belong to the database, which makes these objects itself: see
// cad/db/objects.h.
#pragma once

#include "cad/db/objects.h"
