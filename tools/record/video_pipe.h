// The video through ffmpeg: raw frames into a pipe, H.264 out; then the sound muxed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/frame_rate.h"

// The ffmpeg found on the PATH, or empty.
std::string FindFfmpeg();

struct VideoPipe {
    int fd = -1;
    int pid = -1;
    size_t frame_bytes = 0;
};

// Starts ffmpeg encoding RGB frames of 320 x height (their rows scaled, see video_scale.h) at
// rate, to width x height, into path (video only).
bool OpenVideoPipe(VideoPipe& pipe, const std::string& ffmpeg, const std::string& path, int width,
                   int height, FrameRate rate, std::string& error);
bool WriteVideoFrame(VideoPipe& pipe, const uint8_t* rgb);
// Closes the pipe of either encoder and waits for it to finish.
bool CloseVideoPipe(VideoPipe& pipe, std::string& error);

// Starts a second ffmpeg encoding raw 16-bit stereo 48 kHz sound from its pipe into path as AAC,
// while the first encodes the video.
bool OpenSoundPipe(VideoPipe& pipe, const std::string& ffmpeg, const std::string& path,
                   std::string& error);

// Runs ffmpeg to put the video of video_path and the AAC sound of sound_path, both copied as they
// are, into out_path, its index first.
bool MuxSound(const std::string& ffmpeg, const std::string& video_path,
              const std::string& sound_path, const std::string& out_path, std::string& error);

// Runs a program with arguments (no shell) and waits; false with the reason in error.
bool RunProgram(const std::vector<std::string>& argv, std::string& error);
