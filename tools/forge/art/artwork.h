// The painted groups of "morkanth.vol". Each painter fills the entries of one group, indexed by
// entry number (1..33): the pictures that share a palette are painted and coloured together.
#pragma once

#include "forge/volume_writer.h"

using EntryTable = Bytes[34];

// Entries 1-4: the night cliffs, the watching eye, their palette and the eye-only palette.
void PaintCliffsAndEye(EntryTable& entry);
// Entries 5-6: the door in the desert of squares.
void PaintDoorInTheDesert(EntryTable& entry);
// Entries 7-11: four pictures of appetites on one palette.
void PaintAppetites(EntryTable& entry);
// Entries 12 and 27-30: four night pictures on one cold palette.
void PaintNightPictures(EntryTable& entry);
// Entries 13-22: the burning stamps, the capsule and the palette whose low half decays.
void PaintCollage(EntryTable& entry);
// Entries 23-25: a picture and its palette kept in the volume but never shown.
void PaintSpares(EntryTable& entry);
// Entries 31-33: the dawn and the ringed planet, drawn in bold shapes that survive a mosaic.
void PaintDawnAndPlanet(EntryTable& entry);
