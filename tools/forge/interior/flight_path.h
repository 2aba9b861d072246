// The fly-through path of the second mesh flight: entry 26 of "morkanth.vol".
#pragma once

#include "forge/volume_writer.h"

Bytes MakeFlightPathEntry();
