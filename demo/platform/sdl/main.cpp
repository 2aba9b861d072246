/*
 * Hands control to DemoMain; if that returns, the exit status is 0.
 */
#include "runtime/sequence.h"

int main() {
    DemoMain();
}
