/*
 * Plays scenes 3 and 7 alone on the virtual machine and measures how much of the screen their
 * flights fill. RunFlights sets a scene number around each scene; the frame callback reads it and
 * passes frames on, with their count of painted pixels, only during a flight. MeasureCoverage
 * later sums up the frames a caller has gathered.
 */
#include "flights.h"

#include "mesh/mesh.h"
#include "platform/platform.h"
#include "runtime/clock.h"
#include "runtime/player.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "scenes/scenes.h"
#include "show/sequence.h"

uint32_t PaintedPixels() {
    uint32_t n = 0;
    // A pixel counts once if either buffer is non-zero there.
    for (uint32_t i = 0; i < kShadeFrameBytes; ++i) n += (ShadeFrame[i] | BackBuffer[i]) != 0;
    return n;
}

namespace {

constexpr int32_t kScene3Start = 1517;  // scene 2 ends at 1490 and fades for 38 frames
constexpr int32_t kScene3FlightEnd = 1950;
constexpr int32_t kScene7Start = 4600;

}  // namespace

bool RunFlights(const std::string& dir,
                const std::function<void(const VirtualFrame&, const FlightFrame&)>& each,
                std::string& error) {
    VirtualConfig config;
    config.file_dir = dir;
    int scene = 0;
    config.on_frame = [&](const VirtualFrame& frame) {
        const bool flying = (scene == 3 && frame.clock < kScene3FlightEnd) || scene == 7;
        if (flying) each(frame, FlightFrame{scene, frame.clock, PaintedPixels()});
    };
    bool finished = false;
    // An early return leaves finished false, which is how a failed start reaches the error below.
    const VirtualResult result = RunOnVirtualMachine(config, [&] {
        if (!StartShow()) return;
        WaitClock(kScene3Start);
        scene = 3;
        RunScene3();
        scene = 0;
        WaitClock(kScene7Start);
        scene = 7;
        RunScene7();
        scene = 0;
        finished = true;
    });
    if (!finished) {
        error = result.timed_out ? "the flights ran out of time"
                : result.exit_status >= 0
                    ? "the demo ended early (are morkanth.vol and virtual.vol in " + dir + "?)"
                    : "the flights did not run";
        return false;
    }
    return true;
}

CoverageFigure MeasureCoverage(const std::vector<FlightFrame>& frames) {
    CoverageFigure figure;
    double sum = 0;
    uint32_t run = 0;
    for (const FlightFrame& f : frames) {
        const double share = f.painted / 64000.0;
        sum += share;
        if (share < figure.lowest) figure.lowest = share;
        // Fewer than 12800 painted pixels, a fifth of 64000, lengthens the run; 12800 itself
        // resets it to 0.
        run = f.painted * 5 < 64000 ? run + 1 : 0;
        if (run > figure.longest_low_run) figure.longest_low_run = run;
    }
    figure.frames = static_cast<uint32_t>(frames.size());
    figure.average = frames.empty() ? 0 : sum / static_cast<double>(frames.size());
    return figure;
}
