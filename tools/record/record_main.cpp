// morkanth-record: the whole show on virtual time, to frames, video and sound.
#include "record/options.h"
#include "record/recorder.h"
#include "show/virtual_show.h"

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    return RunRecorder(ReadRecordOptions(argc, argv));
}
