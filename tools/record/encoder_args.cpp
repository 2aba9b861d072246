#include "record/encoder_args.h"

std::vector<std::string> VideoEncodeArgs(int width, int height, FrameRate rate,
                                         const std::string& path) {
    std::string fps = std::to_string(rate.num) + "/" + std::to_string(rate.den);
    std::string input = "320x" + std::to_string(height);
    // The frames come with their rows scaled. In one step, colour is converted (BT.601, limited
    // range, as the tags below say) and each column repeated a whole number of times; the
    // chroma, at half the width, is one show pixel's: a step through full chroma at the large
    // size gives the same frames and costs twice the time.
    std::string filter = "scale=" + std::to_string(width) + ":" + std::to_string(height) +
                         ":flags=neighbor:out_color_matrix=bt601:out_range=tv,format=yuv420p,"
                         "setsar=1";
    // clang-format off
    return {
        "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", input, "-framerate", fps,
        "-i", "pipe:0",
        "-vf", filter,
        // A third of the size of the fastest settings at the same fidelity to the frames: more
        // reference frames and B-frames for the show's still pictures and fades, keyframes at
        // most 10 s apart.
        "-c:v", "libx264", "-preset", "medium", "-tune", "psnr", "-crf", "25.1",
        "-bf", "6", "-refs", "5", "-g", "700",
        "-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m",
        "-color_range", "tv",
        "-f", "mp4", path};
    // clang-format on
}

std::vector<std::string> MuxArgs(const std::string& video_path, const std::string& sound_path,
                                 const std::string& out_path) {
    // clang-format off
    return {
        "-hide_banner", "-loglevel", "error", "-y", "-i", video_path, "-i", sound_path,
        "-map", "0:v", "-map", "1:a", "-c", "copy", "-movflags", "+faststart", "-f", "mp4",
        out_path};
    // clang-format on
}
