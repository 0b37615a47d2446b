#include "platform/sdl/pulse_output.h"

#include "platform/sdl/clock.h"

#if defined(ZIRKOVAD_PULSE)

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rewritable_tones.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/quiet_stderr.h"

namespace platform::sdl {

namespace {

// A change sounds this long after its stamp: time to gather a frame's changes, reach the server
// and have it rewind what its sink has already mixed.
constexpr uint64_t delayMicros = 20'000;
// Nothing is rewritten closer than this ahead of the sample playing now.
constexpr uint64_t leadMicros = 10'000;
// The changes a frame makes within microseconds go to the server in one write.
constexpr uint64_t gatherMicros = 1'000;
// The buffer: the server asks for more a request at a time, and its sink mixes the buffer less
// two requests ahead (PulseAudio's rule without latency adjustment).
constexpr uint64_t bufferMicros = 150'000;
constexpr uint64_t requestMicros = 50'000;
constexpr uint64_t sleepAfterMicros = 2'000'000;

}  // namespace

struct PulseOutput::Impl {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* gather = nullptr;
    bool gathering = false;
    bool connected = false;  // was ready once
    bool gone = false;       // the server went away: silent from then on
    pa_sample_spec sampleFormat{};
    pa_channel_map channels{};
    std::string sink;

    std::unique_ptr<RewritableTones> tones;
    std::vector<StampedTone> waiting;  // changes not yet placed in the stream
    float gain = 1;
    bool gainChanged = false;
    bool silent = true;
    uint64_t lastChange = 0;
    std::vector<float> mono;
    std::vector<uint8_t> bytes;

    struct Lock {
        explicit Lock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
        ~Lock() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };

    ~Impl() {
        if (loop != nullptr) {
            pa_threaded_mainloop_stop(loop);
        }
        endStream();
        if (gather != nullptr) {
            pa_threaded_mainloop_get_api(loop)->time_free(gather);
        }
        if (context != nullptr) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr) {
            pa_threaded_mainloop_free(loop);
        }
    }

    int64_t frames(uint64_t micros) const {
        return static_cast<int64_t>(micros * sampleFormat.rate / 1'000'000);
    }
    size_t frameBytes() const { return pa_frame_size(&sampleFormat); }

    // The stream's sample playing now: what the sink had taken of it less what the sink still
    // held, when the server last told, and the time since, which can be long: it tells seldom.
    // (libpulse's own interpolation ran far ahead of that once a sink had started with a long
    // stretch of silence already mixed.)
    int64_t playing() const {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (timing == nullptr) {
            return 0;
        }
        double at = static_cast<double>(timing->read_index) / static_cast<double>(frameBytes()) -
                    static_cast<double>(timing->sink_usec) * sampleFormat.rate / 1e6;
        if (timing->playing != 0) {
            const pa_usec_t age =
                std::min<pa_usec_t>(pa_timeval_age(&timing->timestamp), 2'000'000);
            at += static_cast<double>(age) * sampleFormat.rate / 1e6;
        }
        // Never past what it was given (it would have run dry there).
        return std::clamp<int64_t>(static_cast<int64_t>(at), 0, tones->end());
    }

    static void contextState(pa_context* c, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY) {
            impl->connected = true;
        }
        if (!PA_CONTEXT_IS_GOOD(state) && !impl->gone && impl->connected) {
            std::fprintf(stderr, "zirkovad: no more sound: the sound server went away\n");
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            impl->gone = true;
        }
        pa_threaded_mainloop_signal(impl->loop, 0);
    }

    static void streamState(pa_stream* s, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)) && s == impl->stream) {
            impl->endStream();  // the next tone tries again
        }
    }

    static void wanted(pa_stream*, size_t length, void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->place();
        impl->write(impl->tones->end(), static_cast<int>(length / impl->frameBytes()));
    }

    static void gathered(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->gathering = false;
        impl->place();
    }

    void startStream() {
        tones = std::make_unique<RewritableTones>(static_cast<int>(sampleFormat.rate));
        tones->setGain(gain, 0);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
        stream = pa_stream_new_with_proplist(context, "speaker", &sampleFormat, &channels, props);
        pa_proplist_free(props);
        if (stream == nullptr) {
            return;
        }
        pa_stream_set_state_callback(stream, &Impl::streamState, this);
        pa_stream_set_write_callback(stream, &Impl::wanted, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(frames(bufferMicros) * frameBytes());
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(frames(requestMicros) * frameBytes());
        attr.fragsize = static_cast<uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(stream, sink.empty() ? nullptr : sink.c_str(), &attr, flags,
                                       nullptr, nullptr) != 0) {
            endStream();
        }
    }

    void endStream() {
        if (stream == nullptr) {
            return;
        }
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
        waiting.clear();
    }

    bool ready() const {
        return stream != nullptr && pa_stream_get_state(stream) == PA_STREAM_READY;
    }

    // The changes handed over since the last write go into the stream, and the samples they
    // change are written again.
    void place() {
        if (!ready() || (waiting.empty() && !gainChanged)) {
            return;
        }
        const double now = static_cast<double>(monotonicMicros());
        const int64_t play = playing();
        const int64_t earliest = play + frames(leadMicros);
        int64_t from = tones->end();
        if (gainChanged) {
            from = std::min(from, tones->setGain(gain, earliest));
            gainChanged = false;
        }
        const auto place = [&](const StampedTone& tone) {
            return static_cast<double>(play) +
                   (static_cast<double>(tone.at) + delayMicros - now) * sampleFormat.rate / 1e6;
        };
        // Changes that came too late for their place (the stream was still starting, or this
        // thread was held up) keep their spacing: a tone is never cut short by it.
        const double late = waiting.empty()
                                ? 0.0
                                : std::max(0.0, static_cast<double>(earliest) - place(waiting[0]));
        for (const StampedTone& tone : waiting) {
            from = std::min(from, tones->change(place(tone) + late, tone.hz));
        }
        waiting.clear();
        tones->played(play);
        if (from < tones->end()) {
            write(from, static_cast<int>(tones->end() - from));
        }
    }

    // Renders `count` samples from `from` and writes them there.
    void write(int64_t from, int count) {
        if (count <= 0) {
            return;
        }
        const int64_t offset = (from - tones->end()) * static_cast<int64_t>(frameBytes());
        mono.resize(static_cast<size_t>(count));
        tones->render(from, count, mono.data());
        const size_t n = sampleFormat.channels;
        bytes.resize(static_cast<size_t>(count) * frameBytes());
        if (sampleFormat.format == PA_SAMPLE_FLOAT32NE) {
            auto* out = reinterpret_cast<float*>(bytes.data());
            for (float v : mono) {
                std::fill_n(out, n, v);
                out += n;
            }
        } else {
            auto* out = reinterpret_cast<int16_t*>(bytes.data());
            for (float v : mono) {
                const auto s = static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
                std::fill_n(out, n, s);
                out += n;
            }
        }
        pa_stream_write(stream, bytes.data(), bytes.size(), nullptr, offset, PA_SEEK_RELATIVE);
    }

    void gatherSoon() {
        if (gathering) {
            return;
        }
        gathering = true;
        const pa_usec_t when = pa_rtclock_now() + gatherMicros;
        if (gather == nullptr) {
            gather = pa_context_rttime_new(context, when, &Impl::gathered, this);
        } else {
            pa_context_rttime_restart(context, gather, when);
        }
    }

    bool waitFor(pa_operation* op) {
        if (op == nullptr) {
            return false;
        }
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !gone) {
            pa_threaded_mainloop_wait(loop);
        }
        pa_operation_unref(op);
        return !gone;
    }

    // The default sink's own format, so that the server mixes our stream in as it is.
    void learnSink() {
        sampleFormat = pa_sample_spec{PA_SAMPLE_S16NE, 48000, 2};
        pa_channel_map_init_stereo(&channels);
        waitFor(pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* self) {
                auto* impl = static_cast<Impl*>(self);
                if (info != nullptr && info->default_sink_name != nullptr) {
                    impl->sink = info->default_sink_name;
                }
                pa_threaded_mainloop_signal(impl->loop, 0);
            },
            this));
        if (sink.empty()) {
            return;
        }
        waitFor(pa_context_get_sink_info_by_name(
            context, sink.c_str(),
            [](pa_context*, const pa_sink_info* info, int, void* self) {
                auto* impl = static_cast<Impl*>(self);
                if (info != nullptr) {
                    impl->sampleFormat.rate =
                        static_cast<uint32_t>(streamRate(static_cast<int>(info->sample_spec.rate)));
                    impl->sampleFormat.format = info->sample_spec.format == PA_SAMPLE_FLOAT32NE
                                                    ? PA_SAMPLE_FLOAT32NE
                                                    : PA_SAMPLE_S16NE;
                    impl->sampleFormat.channels = info->sample_spec.channels;
                    impl->channels = info->channel_map;
                }
                pa_threaded_mainloop_signal(impl->loop, 0);
            },
            this));
        sink.clear();  // the default, wherever it moves
    }
};

std::unique_ptr<PulseOutput> PulseOutput::connect() {
    auto impl = std::make_unique<Impl>();
    QuietStderr quiet;  // libpulse's own complaints about a missing server
    impl->loop = pa_threaded_mainloop_new();
    if (impl->loop == nullptr) {
        return nullptr;
    }
    impl->context = pa_context_new(pa_threaded_mainloop_get_api(impl->loop), "ZIRKOVAD");
    if (impl->context == nullptr) {
        return nullptr;
    }
    pa_context_set_state_callback(impl->context, &Impl::contextState, impl.get());
    if (pa_context_connect(impl->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0 ||
        pa_threaded_mainloop_start(impl->loop) != 0) {
        return nullptr;
    }
    {
        Impl::Lock hold(impl->loop);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(impl->context);
            if (state == PA_CONTEXT_READY) {
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state)) {
                return nullptr;  // the lock is let go first: members end in order
            }
            pa_threaded_mainloop_wait(impl->loop);
        }
        impl->learnSink();
        if (impl->gone) {
            return nullptr;
        }
    }
    return std::unique_ptr<PulseOutput>(new PulseOutput(std::move(impl)));
}

PulseOutput::PulseOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PulseOutput::~PulseOutput() = default;

void PulseOutput::speaker(uint64_t at, uint16_t hz) {
    Impl::Lock hold(impl_->loop);
    if (impl_->gone) {
        return;
    }
    impl_->lastChange = at;
    impl_->silent = hz == 0;
    if (impl_->stream == nullptr) {
        if (impl_->silent) {
            return;
        }
        impl_->startStream();
    }
    impl_->waiting.push_back({at, hz});
    impl_->gatherSoon();
}

void PulseOutput::setVolume(float gain) {
    Impl::Lock hold(impl_->loop);
    impl_->gain = gain;
    if (impl_->stream != nullptr) {
        impl_->gainChanged = true;
        impl_->gatherSoon();
    }
}

void PulseOutput::idle(uint64_t now) {
    Impl::Lock hold(impl_->loop);
    if (impl_->stream != nullptr && impl_->silent && now > impl_->lastChange + sleepAfterMicros &&
        impl_->waiting.empty()) {
        impl_->endStream();
    }
}

}  // namespace platform::sdl

#else

namespace platform::sdl {

struct PulseOutput::Impl {};

std::unique_ptr<PulseOutput> PulseOutput::connect() {
    return nullptr;
}

PulseOutput::PulseOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PulseOutput::~PulseOutput() = default;

void PulseOutput::speaker(uint64_t, uint16_t) {}

void PulseOutput::setVolume(float) {}

void PulseOutput::idle(uint64_t) {}

}  // namespace platform::sdl

#endif
