// morkanth-record: the whole show on virtual time, to frames, video and sound.
#include <cstdio>
#include <cstring>

#include "record/options.h"
#include "record/recorder.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kRecordUsage, stdout);
        return 0;
    }
    RecordOptions options;
    std::string error;
    if (!ParseRecordOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "morkanth-record: %s\n%s", error.c_str(), kRecordUsage);
        return 2;
    }
    return RunRecorder(options);
}
