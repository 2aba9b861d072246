/*
 * Turns a music module into 16-bit stereo sound, either written whole to a WAV file or streamed to
 * a file descriptor from a thread while the caller is still finding out how long the sound is.
 * Both ways read the module into memory first, then pull chunks from a SoundCursor, which puts
 * silence, music and fade on one count of output frames. The stream's thread sleeps until it knows
 * the start, then renders as far as the allowed count lets it. A stream is started, given its
 * start, allowed further as the count grows, then finished once; dropping it early also ends and
 * joins the thread.
 */
#include "record/soundtrack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "record/output_file.h"
#include "shared/wav_writer.h"

namespace {

// The most a module is taken to hold.
constexpr off_t kModuleLimit = 8 << 20;

// Appends the file to data block by block; data is meaningful only when this returns true. On
// failure why holds the reason, which both skips the read loop and decides the result.
bool ReadModule(const std::string& module_path, std::vector<char>& data, std::string& error) {
    // Opened without waiting on a pipe, and read only when it is a file of a module's size.
    int fd = open(module_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    std::string why;
    if (fd < 0 || fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder, not a module";
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (st.st_size > kModuleLimit) {
        why = "it is larger than " + std::to_string(kModuleLimit) + " bytes";
    }
    data.clear();
    char buffer[65536];
    while (why.empty()) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        if (n <= 0) break;
        // Checked again while reading, since the file may have grown after fstat gave its size.
        if (data.size() + static_cast<size_t>(n) > kModuleLimit) {
            why = "it is larger than " + std::to_string(kModuleLimit) + " bytes";
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    if (fd >= 0) close(fd);
    if (why.empty()) return true;
    error = "cannot read " + module_path + ": " + why;
    return false;
}

// Reads sample frames of the soundtrack in order: first the silence before the music, then the
// module from the sample frame the file starts at, then silence after the module's end.
class SoundCursor {
  public:
    SoundCursor(const std::vector<char>& data, int64_t first_sample,
                const std::vector<std::string>* only_samples = nullptr)
        : module_(data) {
        // The 16-bit read adds random dither unless told not to: without this, two runs of
        // the recorder give soundtracks that differ by one step here and there.
        module_.ctl_set_integer("dither", 0);
        if (only_samples != nullptr) Mute(*only_samples);
        std::vector<int16_t> skipped(2 * kChunk);
        // Skip what was played before the output starts, sample for sample.
        for (int64_t skip = first_sample; skip > 0;) {
            size_t want = static_cast<size_t>(skip < kChunk ? skip : kChunk);
            size_t got = module_.read_interleaved_stereo(kSoundRate, want, skipped.data());
            // The module ended before the output starts, so what follows is silence.
            if (got == 0) break;
            skip -= static_cast<int64_t>(got);
        }
        // A first_sample of -4800 gives 4800 frames, a tenth of a second, of silence before the
        // music.
        silence_ = first_sample < 0 ? -first_sample : 0;
    }
    // Fills out with at most want (<= kChunk) sample frames and returns how many.
    size_t Next(int16_t* out, size_t want) {
        // Zeroed first because the module may fill only part of the block at its end; the rest
        // then stays silent and the full want is still returned.
        std::fill(out, out + 2 * want, int16_t{0});
        if (silence_ > 0) {
            // Cuts the block at the end of the silence, so callers must go by the returned count.
            // With 5000 silent frames, two requests for 4096 return 4096 and 904, and the third
            // starts the music.
            if (static_cast<int64_t>(want) > silence_) want = static_cast<size_t>(silence_);
            silence_ -= static_cast<int64_t>(want);
        } else if (!ended_) {
            if (module_.read_interleaved_stereo(kSoundRate, want, out) == 0) ended_ = true;
        }
        // The fade: each sample frame before end scaled by its distance to it.
        for (size_t i = 0; i < want && fade_ > 0; ++i) {
            // With end_ 48000 and fade_ 4800, frame 43200 has 4800 left and is untouched, frame
            // 45600 is halved, and frame 47999 keeps 1/4800. The product is 64-bit, so it cannot
            // overflow before the division.
            int64_t left = end_ - (position_ + static_cast<int64_t>(i));
            if (left >= fade_) continue;
            if (left < 0) left = 0;
            out[2 * i] = static_cast<int16_t>(out[2 * i] * left / fade_);
            out[2 * i + 1] = static_cast<int16_t>(out[2 * i + 1] * left / fade_);
        }
        position_ += static_cast<int64_t>(want);
        return want;
    }
    // The output ends at sample frame end, its last fade frames fading out.
    void FadeOutTo(int64_t end, int64_t fade) {
        end_ = end;
        fade_ = fade;
    }
    static constexpr int64_t kChunk = 4096;

  private:
    void Mute(const std::vector<std::string>& only) {
        // The interface may come back null; the loop below then does nothing and no sample is
        // muted.
        auto* mixer = static_cast<openmpt::ext::interactive*>(
            module_.get_interface(openmpt::ext::interactive_id));
        std::vector<std::string> names = module_.get_sample_names();
        for (size_t i = 0; i < names.size() && mixer != nullptr; ++i) {
            bool keep = std::find(only.begin(), only.end(), names[i]) != only.end();
            mixer->set_instrument_mute_status(static_cast<int32_t>(i), !keep);
        }
    }

    openmpt::module_ext module_;
    int64_t silence_ = 0;
    bool ended_ = false;
    // Counts output frames, leading silence included, so that it can be compared with end_.
    int64_t position_ = 0;
    int64_t end_ = 0, fade_ = 0;
};

}  // namespace

// Constructing the module is the whole test: libopenmpt throws when it cannot load the data.
// Nothing is rendered.
bool CheckModule(const std::string& module_path, std::string& error) {
    std::vector<char> data;
    if (!ReadModule(module_path, data, error)) return false;
    try {
        openmpt::module module(data);
    } catch (const std::exception& e) {
        error = "cannot play " + module_path + ": " + e.what();
        return false;
    }
    return true;
}

int64_t ModuleSamples(const std::string& module_path, std::string& error) {
    std::vector<char> data;
    if (!ReadModule(module_path, data, error)) return 0;
    try {
        openmpt::module module(data);
        // Adding 0.5 rounds to the nearest frame: 2.5 seconds gives 120000.
        return static_cast<int64_t>(module.get_duration_seconds() * kSoundRate + 0.5);
    } catch (const std::exception& e) {
        error = "cannot play " + module_path + ": " + e.what();
        return 0;
    }
}

bool RenderSoundtrack(const std::string& module_path, const std::string& wav_path,
                      int64_t first_sample, int64_t samples, std::string& error, int64_t fade,
                      const std::vector<std::string>* only_samples) {
    std::vector<char> data;
    // Read before the output is opened, so an unreadable module leaves the target untouched.
    if (!ReadModule(module_path, data, error)) return false;
    OutputFile wav;
    if (!OpenOutputFile(wav_path, wav, error)) return false;
    FILE* out = wav.file;
    bool ok = true;
    try {
        SoundCursor cursor(data, first_sample, only_samples);
        cursor.FadeOutTo(samples, fade);
        std::vector<int16_t> buffer(2 * SoundCursor::kChunk);
        // A frame is two 16-bit samples, 4 bytes. The size goes in ahead of the sound, so the loop
        // below must write exactly samples frames; the cursor's padding with silence makes that
        // possible.
        std::vector<uint8_t> header = WavHeader(kSoundRate, 2, static_cast<uint32_t>(samples * 4));
        ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
        for (int64_t done = 0; done < samples && ok;) {
            const int64_t left = samples - done;
            size_t want = cursor.Next(
                buffer.data(),
                static_cast<size_t>(left < SoundCursor::kChunk ? left : SoundCursor::kChunk));
            // WAV samples are little-endian, as this machine's are.
            ok = std::fwrite(buffer.data(), 4, want, out) == want;
            done += static_cast<int64_t>(want);
        }
        if (!ok) error = "cannot write " + wav_path + ": " + std::strerror(errno);
    } catch (const std::exception& e) {
        error = "cannot play " + module_path + ": " + e.what();
        ok = false;
    }
    if (!ok) {
        AbandonOutputFile(wav);
        return false;
    }
    return CommitOutputFile(wav, error);
}

// The lock guards the fields from started to fade. data and fd are set before the thread starts,
// and error is read only after it has been joined.
struct SoundStream {
    std::vector<char> data;
    int fd = -1;
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;  // the start is known
    int64_t first_sample = 0;
    int64_t allowed = 0;
    bool finishing = false;
    int64_t fade = 0;   // of the last sample frames, known when finishing
    std::string error;  // set by the thread
    std::thread thread;
};

namespace {

// A pipe may take only part of a block, so this goes on until the last byte is accepted.
bool WriteAll(int fd, const int16_t* samples, size_t frames) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples);
    size_t left = frames * 4;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void RenderStream(SoundStream& s) {
    std::unique_lock<std::mutex> hold(s.lock);
    s.changed.wait(hold, [&] { return s.started || s.finishing; });
    // Finished without a start: a negative first sample as long as the whole output makes the
    // cursor give only silence.
    const int64_t first = s.started ? s.first_sample : -s.allowed;
    hold.unlock();
    try {
        SoundCursor cursor(s.data, first);
        std::vector<int16_t> buffer(2 * SoundCursor::kChunk);
        int64_t done = 0;
        for (;;) {
            hold.lock();
            // Whole chunks until the end, as RenderSoundtrack reads them: the module's output
            // depends on how it is read.
            s.changed.wait(hold,
                           [&] { return s.allowed - done >= SoundCursor::kChunk || s.finishing; });
            // Copied under the lock so that rendering and writing run without it; a full pipe then
            // never holds up a caller of AllowSoundUpTo.
            const int64_t allowed = s.allowed;
            const bool last = s.finishing;
            const int64_t fade = s.fade;
            hold.unlock();
            // The end is known only now, so the fade reaches only frames not yet written.
            if (last) cursor.FadeOutTo(allowed, fade);
            // If 10000 frames are allowed, two chunks of 4096 go out at once; the remaining 1808
            // wait for finishing, after which this ends the loop.
            if (done >= allowed && last) break;
            const int64_t left = allowed - done;
            size_t want = cursor.Next(
                buffer.data(),
                static_cast<size_t>(left < SoundCursor::kChunk ? left : SoundCursor::kChunk));
            if (!WriteAll(s.fd, buffer.data(), want)) {
                s.error = "the sound encoder stopped taking sound";
                return;
            }
            done += static_cast<int64_t>(want);
        }
    } catch (const std::exception& e) {
        s.error = std::string("cannot play the module: ") + e.what();
    }
}

// The deleter of the stream's pointer. After FinishSoundStream the thread is already joined;
// otherwise it must be joined here, as destroying a running std::thread ends the program. The
// thread first writes what was already allowed, so this can wait on the pipe's reader.
void StopSoundStream(SoundStream* s) {
    if (s == nullptr) return;
    if (s->thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(s->lock);
            s->finishing = true;
        }
        s->changed.notify_all();
        s->thread.join();
    }
    delete s;
}

}  // namespace

std::unique_ptr<SoundStream, void (*)(SoundStream*)> StartSoundStream(
    const std::string& module_path, int fd, std::string& error) {
    std::unique_ptr<SoundStream, void (*)(SoundStream*)> s(new SoundStream, StopSoundStream);
    if (!ReadModule(module_path, s->data, error)) return {nullptr, StopSoundStream};
    s->fd = fd;
    // The thread keeps a reference to the stream, which stays valid when the pointer is moved
    // because the stream lives on the heap.
    s->thread = std::thread(RenderStream, std::ref(*s));
    return s;
}

void SetSoundStart(SoundStream& s, int64_t first_sample) {
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // The first start holds; later calls change nothing, as the cursor may already be built
        // from it.
        if (s.started) return;
        s.started = true;
        s.first_sample = first_sample;
    }
    s.changed.notify_all();
}

void AllowSoundUpTo(SoundStream& s, int64_t samples) {
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (samples <= s.allowed) return;
        s.allowed = samples;
    }
    s.changed.notify_all();
}

bool FinishSoundStream(SoundStream& s, int64_t samples, std::string& error, int64_t fade) {
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Raised but never lowered, because the thread may have written that far already.
        if (samples > s.allowed) s.allowed = samples;
        s.fade = fade;
        s.finishing = true;
    }
    s.changed.notify_all();
    // Joining makes s.error readable without the lock. A second call would find no thread to join
    // and throw.
    s.thread.join();
    if (!s.error.empty()) {
        error = s.error;
        return false;
    }
    return true;
}
