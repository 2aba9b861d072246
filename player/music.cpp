#include "music.h"

#include <SDL.h>
#include <dlfcn.h>
#include <libopenmpt/libopenmpt.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "platform/monotonic_clock.h"
#include "platform/player_block.h"

namespace {

openmpt_module* module;

// Without sound the music is a clock: nanoseconds since PlayMusic.
bool silent = true;
bool silent_held = true;
int64_t silent_start_ns;

// With sound. What the audio callback shares with the main thread is guarded by the device lock
// (SDL holds it around every callback).
SDL_AudioDeviceID device;
uint32_t rate;
int channels;
float gain;
// Frames between handing a buffer to the device and hearing its first frame.
int64_t latency_frames;

// One buffer handed to the device: where it lies in the device's stream and in the music.
// Buffers from before the last rewind belong to an older epoch and count as no music.
struct Chunk {
    int64_t device_start;
    int64_t music_start;
    int64_t frames;
    uint32_t epoch;
    bool music;
};
constexpr int kChunkRing = 64;
Chunk chunks[kChunkRing];
int64_t chunk_count;
int64_t device_written;
int64_t music_rendered;  // frames of music rendered since the last rewind
int64_t last_callback_ns;
uint32_t epoch;
bool held = true;
// The module starts this many frames of silence after PlayMusic: see kCounterLeadNs.
int64_t lead_frames_left;
int64_t heard_max;  // keeps the frames heard from going down between rewinds

void FillBuffer(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<float*>(stream);
    int64_t frames = len / static_cast<int>(sizeof(float) * channels);
    Chunk chunk{device_written, music_rendered, frames, epoch, !held};
    if (held) {
        std::memset(stream, 0, static_cast<size_t>(len));
    } else {
        // The lead's silence first, then the module.
        const int64_t quiet = std::min(frames, lead_frames_left);
        std::memset(out, 0, static_cast<size_t>(quiet * channels) * sizeof(float));
        lead_frames_left -= quiet;
        float* music = out + quiet * channels;
        const auto wanted = static_cast<size_t>(frames - quiet);
        size_t done = channels == 1 ? openmpt_module_read_float_mono(
                                          module, static_cast<int32_t>(rate), wanted, music)
                                    : openmpt_module_read_interleaved_float_stereo(
                                          module, static_cast<int32_t>(rate), wanted, music);
        int64_t samples = frames * channels;
        for (int64_t i = (quiet + static_cast<int64_t>(done)) * channels; i < samples; ++i)
            out[i] = 0.0f;
        for (int64_t i = 0; i < samples; ++i) out[i] *= gain;
        music_rendered += frames;  // the lead and past the module's end too
    }
    chunks[chunk_count % kChunkRing] = chunk;
    ++chunk_count;
    device_written += frames;
    last_callback_ns = MonotonicNs();
}

// Frames of music heard by now; call with the device locked.
int64_t HeardFrames() {
    if (chunk_count == 0) return 0;
    const Chunk& last = chunks[(chunk_count - 1) % kChunkRing];
    // Between two callbacks the device plays on at its rate, until the buffer that the next
    // callback replaces has been heard.
    int64_t elapsed = std::max<int64_t>(0, MonotonicNs() - last_callback_ns);
    int64_t at = last.device_start - latency_frames +
                 std::min(last.frames, elapsed * static_cast<int64_t>(rate) / 1000000000);
    int64_t heard = 0;
    for (int64_t k = chunk_count - 1; k >= 0 && k >= chunk_count - kChunkRing; --k) {
        const Chunk& c = chunks[k % kChunkRing];
        if (c.device_start > at) continue;
        if (c.epoch == epoch)
            heard = c.music_start + (c.music ? std::min(at - c.device_start, c.frames) : 0);
        break;
    }
    heard_max = std::max(heard_max, heard);
    return heard_max;
}

// The ALSA library prints its own lines on stderr for every device it fails to open, before SDL
// reports the one failure that matters and the player says so in a line of its own. SDL loads the
// library at run time; it is loaded here first, if it is there at all, and told to keep quiet.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaLibrary() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return;
    auto set_handler =
        reinterpret_cast<int (*)(ErrorHandler)>(dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(IgnoreAlsaError);
}

}  // namespace

bool LoadMusic(const std::vector<uint8_t>& bytes, std::string& reason) {
    int error = 0;
    const char* message = nullptr;
    module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                nullptr, nullptr, &error, &message, nullptr);
    if (module == nullptr) {
        reason = "not a module that can be played";
        if (message != nullptr) {
            reason += std::string(" (") + message + ")";
            openmpt_free_string(message);
        }
        return false;
    }
    if (message != nullptr) openmpt_free_string(message);
    // The module plays once. Its end is followed by silence that still counts, so the counter
    // never stops, whatever the length of the module.
    openmpt_module_set_repeat_count(module, 0);
    return true;
}

bool StartSoundMusic(const PlayerOptions& options, std::string& reason) {
    SilenceAlsaLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    rate = options.rate;
    channels = options.driver == SoundDriver::kSbMono ? 1 : 2;
    gain = static_cast<float>(options.volume) / 100.0f;
    // About 10 ms a buffer: the counter then follows the sound closely.
    uint16_t samples = 64;
    while (samples < rate / 100) samples = static_cast<uint16_t>(samples * 2);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = samples;
    want.callback = FillBuffer;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the device takes, so the callback always
    // renders at the rate that the options ask.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The dummy and disk drivers take a buffer as the callback returns and play it until the
    // next callback; a real device still has the buffer before it to play.
    const char* driver = SDL_GetCurrentAudioDriver();
    bool immediate = driver != nullptr &&
                     (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
    latency_frames = immediate ? 0 : int64_t{got.samples};
    silent = false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void StartSilentMusic() {
    silent = true;
}

void StopMusic() {
    if (!silent && device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    silent = true;
    if (module != nullptr) {
        openmpt_module_destroy(module);
        module = nullptr;
    }
}

void RewindMusic() {
    if (silent) {
        silent_held = true;
        return;
    }
    SDL_LockAudioDevice(device);
    openmpt_module_set_position_order_row(module, 0, 0);
    held = true;
    music_rendered = 0;
    heard_max = 0;
    ++epoch;
    SDL_UnlockAudioDevice(device);
}

void PlayMusic() {
    if (silent) {
        if (silent_held) silent_start_ns = MonotonicNs();
        silent_held = false;
        return;
    }
    SDL_LockAudioDevice(device);
    if (held) lead_frames_left = kCounterLeadNs * int64_t{rate} / 1000000000;
    held = false;
    SDL_UnlockAudioDevice(device);
}

bool MusicHeld() {
    if (silent) return silent_held;
    SDL_LockAudioDevice(device);
    bool h = held;
    SDL_UnlockAudioDevice(device);
    return h;
}

uint64_t MusicFramesPlayed() {
    if (silent) return silent_held ? 0 : static_cast<uint64_t>(MonotonicNs() - silent_start_ns);
    SDL_LockAudioDevice(device);
    int64_t heard = HeardFrames();
    SDL_UnlockAudioDevice(device);
    return static_cast<uint64_t>(heard);
}

uint32_t MusicFrameRate() {
    return silent ? 1000000000u : rate;
}

uint64_t MusicNsPlayed() {
    const uint64_t frames = MusicFramesPlayed(), rate = MusicFrameRate();
    return frames / rate * 1000000000 + frames % rate * 1000000000 / rate;
}
