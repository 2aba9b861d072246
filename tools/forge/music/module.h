// The soundtrack "morkanth.s3m": composition, instruments and the S3M file.
#pragma once

#include "forge/volume_writer.h"

// The whole module file, the same bytes on every run.
Bytes MakeModule();
