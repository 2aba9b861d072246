#include "forge/interior/flight_path.h"

// Placeholder until the interior is built: 2970 records of zeros.
Bytes MakeFlightPathEntry() { return Bytes(MainVolumeDirectory[25].size, 0); }
