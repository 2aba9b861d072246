// The window times its retraces against the counter as the virtual machine does.
#include "platform/retrace_phase.h"

#include <gtest/gtest.h>

#include "platform/virtual/virtual_machine.h"

TEST(RetracePhase, TheWindowKeepsTheVirtualMachinesPhaseAgainstTheClock) {
    VirtualConfig config;
    config.stop_at_clock = 10;
    const VirtualResult result = RunVirtualDemo(config);
    ASSERT_GE(result.counter_zero, 0);
    const int64_t phase = ((-result.counter_zero) % kRetraceTicks + kRetraceTicks) % kRetraceTicks;
    EXPECT_EQ(kRetracePhaseTicks, phase) << "start-up moved the clock's zero against the retraces";
}
