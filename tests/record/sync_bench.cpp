// How the recorder's sound meets its picture at each accent of the show. The sound may come up
// to one refresh after its picture, never before it.
#include "recorder_sync.h"
#include "show/virtual_show.h"

int main() {
    LoadShowOnVirtualMachine();
    PrintOffsets(MeasureRecorderSync(), "recorder");
    return 0;
}
