#include "forge/art/main_volume.h"

#include "forge/art/artwork.h"
#include "forge/interior/flight_path.h"
#include "runtime/volume_entries.h"

namespace {

// The whole artwork, painted once per run: pictures that share a palette are painted together.
const EntryTable& Artwork() {
    static EntryTable entry;
    static bool painted = false;
    if (!painted) {
        PaintCliffsAndEye(entry);
        PaintDoorInTheDesert(entry);
        PaintAppetites(entry);
        PaintNightPictures(entry);
        PaintCollage(entry);
        PaintSpares(entry);
        PaintDawnAndPlanet(entry);
        painted = true;
    }
    return entry;
}

}  // namespace

Bytes MakeMainEntry(int n) {
    // Scene 7's flight path belongs to the interior's own generator.
    if (n == kFlightPath) return MakeFlightPathEntry();
    return Artwork()[n];
}
