#include "forge/art/main_volume.h"

#include "forge/interior/flight_path.h"

// Placeholder art until the pictures are composed: every entry zero bytes of its size.
Bytes MakeMainEntry(int n) {
    if (n == 26) return MakeFlightPathEntry();
    return Bytes(MainVolumeDirectory[n - 1].size, 0);
}
