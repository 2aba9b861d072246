/*
 * Hands the composed song straight to the writer for packing.
 */
#include "forge/music/module.h"

#include "forge/music/composition.h"
#include "forge/music/s3m_writer.h"

Bytes MakeModule() {
    return WriteS3m(ComposeSong());
}
