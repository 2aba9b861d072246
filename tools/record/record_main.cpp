// morkanth-record: the whole show on virtual time, to frames, video and sound.
#include "record/options.h"
#include "record/recorder.h"

int main(int argc, char** argv) {
    return RunRecorder(ReadRecordOptions(argc, argv));
}
