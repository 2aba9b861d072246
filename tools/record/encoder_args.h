// What ffmpeg is asked to do with the show's frames: the picture's scaling, the colour
// conversion and its tags, and the H.264 settings.
#pragma once

#include <string>
#include <vector>

#include "record/frame_rate.h"

// The arguments after the program's name that turn raw RGB frames of 320 x height on standard
// input (see video_scale.h), at rate, into H.264 at width x height (width a multiple of 320) in
// the MP4 file path (video only).
std::vector<std::string> VideoEncodeArgs(int width, int height, FrameRate rate,
                                         const std::string& path);

// The arguments that copy the video of video_path and the sound of sound_path into out_path with
// its index at the front, so that it plays while it downloads.
std::vector<std::string> MuxArgs(const std::string& video_path, const std::string& sound_path,
                                 const std::string& out_path);
