/*
 * Fills entries 23 to 25 and 31 to 33 with zeros at their directory sizes.
 */
#include "forge/art/artwork.h"
#include "runtime/volume_directory.h"
static void Zero(EntryTable& e, int a, int b) { for (int n = a; n <= b; ++n) e[n] = Bytes(MainVolumeDirectory[n - 1].size, 0); }
void PaintSpares(EntryTable& e) { Zero(e, 23, 25); }
void PaintDawnAndPlanet(EntryTable& e) { Zero(e, 31, 33); }
