/*
 * Turns encoded audio into what the mixer consumes. DecodeWav converts a whole RIFF/WAVE image
 * into 16-bit interleaved PCM at load time. TByteRegion gives bounded reads and seeks over a
 * memory block or a window of a file. Two TAudioSource implementations render stereo floats on
 * demand: module sources hold a copy of the data until Prepare hands it to libopenmpt. MP3 sources
 * feed libmpg123 through callbacks that read a region, then resample its output to the output rate
 * by linear interpolation. Factory functions build both kinds of source and reject data that fails
 * an early check.
 */
#include "SoundDecoders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <ostream>

#include <libopenmpt/libopenmpt.hpp>
#include <mpg123.h>

// ---------------------------------------------------------------- WAV files

namespace {

// Little-endian reads, as RIFF stores every multi-byte field this way; the caller makes sure the
// bytes lie inside the buffer.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t WaveFormatPcm = 1;
constexpr uint16_t WaveFormatExtensible = 0xFFFE;

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, TPcmData& pcm, std::string& error) {
    // Reset first so that a failed decode leaves an empty result rather than data from an earlier
    // file.
    pcm = TPcmData();
    // The 12-byte header is "RIFF", a 32-bit size that is not used here, and "WAVE"; chunks begin
    // right after it.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    uint64_t sampleBytes = 0;

    // Walk the chunks; every offset is checked against the real size, so a
    // chunk length that lies can only shorten what is read.
    uint64_t pos = 12;
    // Each chunk has an 8-byte head (a four-character id and a little-endian length), so the walk
    // stops once fewer than 8 bytes remain.
    while (pos + 8 <= size) {
        const uint8_t* head = data + pos;
        uint32_t length = Get32(head + 4);
        uint64_t body = pos + 8;
        // pos + 8 <= size holds here, so body <= size and this subtraction cannot wrap.
        uint64_t available = size - body;
        // Only the first format chunk counts; later ones are skipped. Its fields are the tag at 0,
        // channels at 2, rate at 4 and bits per sample at 14.
        if (std::memcmp(head, "fmt ", 4) == 0 && !haveFormat) {
            if (length < 16 || available < 16) {
                error = "format chunk too short";
                return false;
            }
            const uint8_t* f = data + body;
            tag = Get16(f);
            channels = Get16(f + 2);
            rate = Get32(f + 4);
            bits = Get16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format GUID.
            if (tag == WaveFormatExtensible && length >= 40 && available >= 40) tag = Get16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && samples == nullptr) {
            samples = data + body;
            // A length that runs past the file is cut to the bytes actually present; for example,
            // length 1000 with 600 available gives 600.
            sampleBytes = length < available ? length : available;
        }
        // Chunks are padded to an even size, so an odd length skips one more byte. Because pos is
        // 64-bit, a huge length just ends the loop instead of wrapping.
        pos = body + length + (length & 1u);
    }
    if (!haveFormat) {
        error = "no format chunk";
        return false;
    }
    // The checks run in this order, so the reason names the first mismatch; a missing data chunk
    // is reported only when the format itself is acceptable.
    if (tag != WaveFormatPcm) {
        error = "not PCM (format " + std::to_string(tag) + ")";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (bits != 8 && bits != 16) {
        error = "unsupported sample size " + std::to_string(bits);
        return false;
    }
    if (rate < 1 || rate > 384000) {
        error = "unsupported rate " + std::to_string(rate);
        return false;
    }
    if (samples == nullptr) {
        error = "no data chunk";
        return false;
    }
    // Bytes per frame: 16-bit stereo gives 4, so 1001 data bytes give 250 frames and the trailing
    // byte is dropped.
    const uint64_t frameBytes = static_cast<uint64_t>(channels) * (bits / 8);
    const uint64_t frames = sampleBytes / frameBytes;
    if (frames == 0) {
        error = "no sample data";
        return false;
    }
    pcm.Rate = static_cast<int>(rate);
    pcm.Channels = channels;
    pcm.Frames.resize(frames * channels);
    const uint64_t values = frames * channels;
    if (bits == 8) {
        // 8-bit WAV data is unsigned around 128. Subtracting 128 and multiplying by 256 spreads it
        // over the 16-bit range: 0 gives -32768 and 255 gives 32512.
        for (uint64_t i = 0; i < values; ++i) pcm.Frames[i] = static_cast<int16_t>((samples[i] - 128) * 256);
    } else {
        // 16-bit WAV data is signed little-endian; the cast reinterprets the unsigned read, so
        // 0xFFFF becomes -1.
        for (uint64_t i = 0; i < values; ++i) pcm.Frames[i] = static_cast<int16_t>(Get16(samples + 2 * i));
    }
    return true;
}

// ---------------------------------------------------------------- byte regions

std::unique_ptr<TByteRegion> TByteRegion::FromMemory(const void* data, int64_t length) {
    // The block is not copied: the region keeps only the pointer, so the owner must keep the
    // memory alive while the region is read.
    if (data == nullptr || length < 0) return nullptr;
    std::unique_ptr<TByteRegion> r(new TByteRegion());
    r->Mem = static_cast<const uint8_t*>(data);
    r->Len = length;
    return r;
}

std::unique_ptr<TByteRegion> TByteRegion::FromFile(const std::string& fileName, int64_t offset, int64_t length) {
    if (fileName.empty() || offset < 0) return nullptr;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only regular files are accepted. An offset equal to the file size is allowed and gives an
    // empty region.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || offset > st.st_size) {
        ::close(fd);
        return nullptr;
    }
    // For example, a 1000-byte file with offset 200 and length -1 gives an 800-byte region.
    if (length < 0) length = st.st_size - offset;
    if (length > st.st_size - offset) {  // the region runs past the end of the file
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<TByteRegion> r(new TByteRegion());
    // From here the descriptor belongs to the region and its destructor closes it; each failure
    // path above closes it itself.
    r->Fd = fd;
    r->Offset = offset;
    r->Len = length;
    return r;
}

TByteRegion::~TByteRegion() {
    if (Fd >= 0) ::close(Fd);
}

// Pos is relative to the region, so a file read goes to Offset + Pos in the file; pread leaves the
// descriptor's own offset alone.
int64_t TByteRegion::Read(void* buffer, int64_t count) {
    if (count <= 0 || Pos >= Len) return 0;
    // Clamp to what remains: with Len 100 and Pos 90, a count of 50 reads 10 bytes.
    if (count > Len - Pos) count = Len - Pos;
    if (Mem) {
        std::memcpy(buffer, Mem + Pos, static_cast<size_t>(count));
        Pos += count;
        return count;
    }
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(Fd, static_cast<uint8_t*>(buffer) + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(Offset + Pos + done));
        // An interrupted call is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;  // the file shrank under us
        done += n;
    }
    Pos += done;
    return done;
}

// Positions are relative to the region. A target equal to Len (the end) is allowed; anything
// outside 0..Len fails and leaves Pos unchanged.
int64_t TByteRegion::Seek(int64_t offset, int whence) {
    int64_t target;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = Pos + offset; break;
        case SEEK_END: target = Len + offset; break;
        default: return -1;
    }
    if (target < 0 || target > Len) return -1;
    Pos = target;
    return Pos;
}

// Rewinds before reading; the result is true only when every byte of the region arrived.
bool TByteRegion::ReadAll(std::vector<uint8_t>& bytes) {
    bytes.resize(static_cast<size_t>(Len));
    Pos = 0;
    return Read(bytes.data(), Len) == Len;
}

// ---------------------------------------------------------------- modules

namespace {

// Parsing is put off to Prepare, which Render also calls. The byte copy is released after that
// single attempt, whether parsing succeeded or not.
class TModuleSource : public TAudioSource {
public:
    TModuleSource(const void* data, size_t size, int rate, bool loop)
        : Data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size),
          NullLog(nullptr),
          Rate(rate),
          Loop(loop) {}
    int Render(float* out, int frames) override {
        Prepare();
        if (!Module) return 0;
        try {
            // libopenmpt writes interleaved stereo floats at Rate and returns the frames produced;
            // fewer than asked marks the end of a module that does not repeat.
            return static_cast<int>(Module->read_interleaved_stereo(Rate, static_cast<size_t>(frames), out));
        } catch (...) {
            return 0;  // a module that fails while playing just ends
        }
    }
    void Rewind() override {
        if (!Module) return;
        try {
            Module->set_position_seconds(0.0);
        } catch (...) {
        }
    }
    void Prepare() override {
        if (Prepared) return;
        Prepared = true;
        try {
            Module = std::make_unique<openmpt::module>(Data, NullLog);
            // A repeat count of -1 repeats forever; 0 plays the module once.
            Module->set_repeat_count(Loop ? -1 : 0);
        } catch (...) {
            Module.reset();  // recognised but not readable: plays nothing
        }
        // The bytes are released whatever the outcome, because Prepared stops any second parse and
        // nothing else here reads Data.
        Data.clear();
        Data.shrink_to_fit();
    }

private:
    std::vector<uint8_t> Data;  // until the module is parsed
    std::ostream NullLog;       // libopenmpt's messages go nowhere (it keeps a reference)
    std::unique_ptr<openmpt::module> Module;
    int Rate;
    bool Loop;
    bool Prepared = false;
};

}  // namespace

std::unique_ptr<TAudioSource> CreateModuleSource(const void* data, size_t size, int outputRate, bool loop,
                                                 std::string& error) {
    // Only the header is checked here. The full parse waits for Prepare, so a module that passes
    // this check can still fail later and then plays nothing.
    if (data == nullptr || size == 0) {
        error = "empty module";
        return nullptr;
    }
    try {
        // The whole buffer is offered as the probe window, and its size is also given as the file
        // size.
        const int probe = openmpt::probe_file_header(openmpt::probe_file_header_flags_default2,
                                                     static_cast<const std::uint8_t*>(data), size, size);
        if (probe != openmpt::probe_file_header_result_success) {
            error = "not a module";
            return nullptr;
        }
        // The source copies the bytes, so the caller's buffer need not outlive this call.
        return std::make_unique<TModuleSource>(data, size, outputRate, loop);
    } catch (const std::exception& e) {
        error = std::string("not a module: ") + e.what();
    } catch (...) {
        error = "not a module";
    }
    return nullptr;
}

// ---------------------------------------------------------------- MP3

namespace {

// Adapters for libmpg123's replaceable reader. The handle is the TByteRegion passed to
// mpg123_open_handle, and a -1 from Read or Seek passes straight through as the library's error
// value.
mpg123_ssize_t RegionRead(void* handle, void* buffer, size_t count) {
    return static_cast<mpg123_ssize_t>(static_cast<TByteRegion*>(handle)->Read(buffer, static_cast<int64_t>(count)));
}
off_t RegionSeek(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<TByteRegion*>(handle)->Seek(offset, whence));
}

// Decodes blocks of 16-bit samples into Dec and resamples them to the output rate. It keeps two
// decoded frames, Prev and Next, and Frac, how far the next output frame lies between them.
class TMp3Source : public TAudioSource {
public:
    TMp3Source(std::unique_ptr<TByteRegion> region, int outputRate, bool loop)
        : Region(std::move(region)), OutRate(outputRate), Loop(loop) {}
    ~TMp3Source() override {
        if (Handle) {
            mpg123_close(Handle);
            mpg123_delete(Handle);
        }
    }

    bool Open(std::string& error) {
        static std::once_flag once;
        // mpg123_init is library-wide, so it runs once per process even when sources are opened
        // from several threads.
        std::call_once(once, [] { mpg123_init(); });
        int err = MPG123_OK;
        Handle = mpg123_new(nullptr, &err);
        if (!Handle) {
            error = "decoder not available";
            return false;
        }
        // ADD_FLAGS keeps the library's own defaults (gapless decoding among them).
        mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
        // Clear every format, then allow signed 16-bit mono and stereo at each rate the library
        // lists, so decoded data arrives as int16 whatever the file's rate.
        mpg123_format_none(Handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // No cleanup callback is given: the region is owned by Region, which outlives the handle
        // because the destructor body closes the handle before members are destroyed.
        if (mpg123_replace_reader_handle(Handle, RegionRead, RegionSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(Handle, Region.get()) != MPG123_OK) {
            error = "decoder cannot open the data";
            return false;
        }
        if (!UpdateFormat()) {
            error = "not MPEG audio";
            return false;
        }
        // Decode the first block now: data that only looked like MPEG fails here.
        if (!Fill()) {
            error = "no decodable MPEG audio frames";
            return false;
        }
        return true;
    }

    // Output frame n lies Frac of the way from Prev to Next. Frac grows by Step per output frame,
    // and each whole step pulls one more source frame. For example, a 22050 Hz file at 44100
    // output gives Step 0.5, so each source frame serves two output frames.
    int Render(float* out, int frames) override {
        if (Ended) return 0;
        if (!Primed) {
            if (!Pull(Prev)) {
                Ended = true;
                return 0;
            }
            // When only one frame can be pulled, that frame is interpolated against a copy of
            // itself.
            if (!Pull(Next)) std::memcpy(Next, Prev, sizeof Next);
            Frac = 0.0;
            Primed = true;
        }
        int n = 0;
        while (n < frames) {
            while (Frac >= 1.0) {
                std::memcpy(Prev, Next, sizeof Prev);
                // Running out of source mid-buffer returns the frames done so far, which the mixer
                // takes as the end.
                if (!Pull(Next)) {
                    Ended = true;
                    return n;
                }
                Frac -= 1.0;
            }
            const float f = static_cast<float>(Frac);
            out[2 * n] = Prev[0] + (Next[0] - Prev[0]) * f;
            out[2 * n + 1] = Prev[1] + (Next[1] - Prev[1]) * f;
            Frac += Step;
            ++n;
        }
        return n;
    }

    void Rewind() override {
        mpg123_seek(Handle, 0, SEEK_SET);
        // The decoded block and the primed pair are dropped, so the next Render primes again from
        // the new position.
        DecPos = DecCount = 0;
        Primed = Ended = false;
        EmptyLoops = 0;
    }

private:
    // Recomputes Step from the stream's rate. It runs at open and whenever the decoder reports a
    // new format mid-stream; for example, 48000 Hz into 44100 gives a Step of about 1.088.
    bool UpdateFormat() {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            (channels != 1 && channels != 2))
            return false;
        Channels = channels;
        Step = static_cast<double>(rate) / OutRate;
        return true;
    }

    // Decodes the next block into Dec; at the end a looping source starts over.
    bool Fill() {
        // The number of retries is bounded, so a run of empty reads cannot loop endlessly.
        for (int attempt = 0; attempt < 64; ++attempt) {
            size_t done = 0;
            int r = mpg123_read(Handle, Dec, sizeof Dec, &done);
            if (r == MPG123_NEW_FORMAT && !UpdateFormat()) return false;
            // A read is used when it holds at least one whole frame. DecCount counts int16 values
            // and is cut to a multiple of Channels, so Pull never reads half a frame.
            if (done >= sizeof(int16_t) * static_cast<size_t>(Channels)) {
                DecCount = done / sizeof(int16_t);
                DecCount -= DecCount % static_cast<size_t>(Channels);
                DecPos = 0;
                EmptyLoops = 0;
                return true;
            }
            if (r == MPG123_DONE) {
                // Start over, unless a whole pass gave nothing (then the data is unusable).
                if (!Loop || ++EmptyLoops > 1 || mpg123_seek(Handle, 0, SEEK_SET) < 0) return false;
                continue;
            }
            // A new, acceptable format with no data just tries again.
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return false;
        }
        return false;
    }

    // Scales to -1..1 by dividing by 32768; a mono value is copied to both sides.
    bool Pull(float* frame) {
        if (DecPos >= DecCount && !Fill()) return false;
        if (Channels == 1) {
            frame[0] = frame[1] = Dec[DecPos++] / 32768.0f;
        } else {
            frame[0] = Dec[DecPos++] / 32768.0f;
            frame[1] = Dec[DecPos++] / 32768.0f;
        }
        return true;
    }

    std::unique_ptr<TByteRegion> Region;
    mpg123_handle* Handle = nullptr;
    int OutRate;
    bool Loop;
    int Channels = 2;
    double Step = 1.0, Frac = 0.0;
    int16_t Dec[4608];
    size_t DecPos = 0, DecCount = 0;
    float Prev[2] = {0, 0}, Next[2] = {0, 0};
    bool Primed = false, Ended = false;
    int EmptyLoops = 0;
};

}  // namespace

std::unique_ptr<TAudioSource> CreateMp3Source(std::unique_ptr<TByteRegion> region, int outputRate, bool loop,
                                              std::string& error) {
    if (!region) {
        error = "cannot read the data";
        return nullptr;
    }
    // An empty region fails here, before any decoder is created.
    if (region->Length() == 0) {
        error = "empty data";
        return nullptr;
    }
    auto source = std::make_unique<TMp3Source>(std::move(region), outputRate, loop);
    // Open decodes the first block, so this is where data that is not MPEG audio is rejected.
    if (!source->Open(error)) return nullptr;
    return source;
}
