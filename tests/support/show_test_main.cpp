// The main of every test program that runs demo code on the virtual machine: the show is the
// machine's program, so each run starts from the program-wide state as at load.
#include <gtest/gtest.h>

#include "show/virtual_show.h"

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
