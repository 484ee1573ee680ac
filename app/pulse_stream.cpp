#include "pulse_stream.h"

#if defined(FRETWISE_HAVE_PULSE)
#include <pulse/pulseaudio.h>
#endif

#include <algorithm>
#include <chrono>
#include <vector>

namespace fw {

#if defined(FRETWISE_HAVE_PULSE)

namespace {

constexpr std::size_t kFrameBytes = sizeof(std::int16_t);
// How often the server is asked where its playback stands; in between, the library runs its
// answer on by the local clock. Asking with every write would cost a round trip each time.
constexpr std::chrono::microseconds kTimingInterval{1'000'000};
// How long the server is given to answer when connecting or opening a stream.
constexpr pa_usec_t kAnswerSeconds = 5;

std::uint64_t nowMicroseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

std::unique_ptr<PulseStream> PulseStream::connect(const std::string& appName, std::string& error) {
  std::unique_ptr<PulseStream> pulse(new PulseStream());
  pulse->mainloop_ = pa_threaded_mainloop_new();
  if (pulse->mainloop_ == nullptr) {
    error = "no PulseAudio main loop";
    return nullptr;
  }
  pa_threaded_mainloop_set_name(pulse->mainloop_, "FretwiseSound");
  pulse->context_ = pa_context_new(pa_threaded_mainloop_get_api(pulse->mainloop_), appName.c_str());
  if (pulse->context_ == nullptr) {
    error = "no PulseAudio context";
    return nullptr;
  }
  pa_context_set_state_callback(pulse->context_, &PulseStream::contextChanged, pulse.get());
  // No server is started for us: the sound system found one already, or we would not be here.
  if (pa_context_connect(pulse->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    error = pulse->contextError();
    return nullptr;
  }
  if (pa_threaded_mainloop_start(pulse->mainloop_) < 0) {
    error = "the PulseAudio main loop did not start";
    return nullptr;
  }
  pulse->lock();
  const bool answered = pulse->waitUntil([&] {
    const pa_context_state_t state = pa_context_get_state(pulse->context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  const bool ready = pa_context_get_state(pulse->context_) == PA_CONTEXT_READY;
  pulse->unlock();
  if (!ready) {
    error = answered ? pulse->contextError() : "the PulseAudio server did not answer";
    return nullptr;
  }
  return pulse;
}

PulseStream::~PulseStream() {
  close();
  if (context_ != nullptr) {
    if (mainloop_ != nullptr) lock();
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    if (mainloop_ != nullptr) unlock();
  }
  if (mainloop_ != nullptr) pa_threaded_mainloop_stop(mainloop_);
  if (context_ != nullptr) pa_context_unref(context_);
  if (mainloop_ != nullptr) pa_threaded_mainloop_free(mainloop_);
}

std::string PulseStream::contextError() const {
  return context_ == nullptr ? "no PulseAudio context" : pa_strerror(pa_context_errno(context_));
}

void PulseStream::lock() {
  pa_threaded_mainloop_lock(mainloop_);
}

void PulseStream::unlock() {
  pa_threaded_mainloop_unlock(mainloop_);
}

bool PulseStream::waitUntil(const std::function<bool()>& done) {
  // A server that has stopped answering (its process stopped, say) must not keep the program
  // waiting for ever: a timer of the main loop's ends the wait.
  bool timedOut = false;
  struct Timer {
    PulseStream* self;
    bool* timedOut;
  } timer{this, &timedOut};
  pa_time_event* event = pa_context_rttime_new(
      context_, pa_rtclock_now() + kAnswerSeconds * PA_USEC_PER_SEC,
      [](pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const struct timeval* /*at*/, void* data) {
        auto* fired = static_cast<Timer*>(data);
        *fired->timedOut = true;
        pa_threaded_mainloop_signal(fired->self->mainloop_, 0);
      },
      &timer);
  while (!done() && !timedOut) pa_threaded_mainloop_wait(mainloop_);
  if (event != nullptr) pa_threaded_mainloop_get_api(mainloop_)->time_free(event);
  return !timedOut || done();
}

void PulseStream::contextChanged(pa_context* /*context*/, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->mainloop_, 0);
}

void PulseStream::streamChanged(pa_stream* /*stream*/, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->mainloop_, 0);
}

void PulseStream::writable(pa_stream* /*stream*/, std::size_t /*bytes*/, void* self) {
  static_cast<PulseStream*>(self)->fill();
}

bool PulseStream::open(int rateHz, int bufferFrames, int requestFrames, Source source, std::string& error) {
  close();
  lock();
  rateHz_ = rateHz;
  source_ = std::move(source);
  started_ = false;
  timingAsked_ = false;
  const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rateHz), 1};
  stream_ = pa_stream_new(context_, "Fretwise", &spec, nullptr);
  if (stream_ == nullptr) {
    error = contextError();
    unlock();
    return false;
  }
  if (wantedBufferFrames_ == 0) {
    wantedBufferFrames_ = bufferFrames;
    wantedRequestFrames_ = requestFrames;
  }
  const pa_buffer_attr attributes = wantedAttributes();
  pa_stream_set_state_callback(stream_, &PulseStream::streamChanged, this);
  pa_stream_set_write_callback(stream_, &PulseStream::writable, this);
  // The buffer's length is the latency in all, the sink's own included; timing is run on between
  // the server's answers, which come when asked (fill()).
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
    error = contextError();
    unlock();
    close();
    return false;
  }
  const bool answered = waitUntil([&] {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    error = answered ? contextError() : "the PulseAudio server did not answer";
    unlock();
    close();
    return false;
  }
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) {
    bufferFrames_ = static_cast<int>(granted->tlength / kFrameBytes);
  }
  // The server's first request usually came on the way here; whatever of it the write callback
  // has not taken yet is filled now. Without prebuffering the stream plays from here on.
  fill();
  started_ = true;
  unlock();
  return true;
}

pa_buffer_attr PulseStream::wantedAttributes() const {
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(wantedBufferFrames_ * kFrameBytes);
  // No prebuffering: the stream is started by hand, and a stream that ran dry goes on playing
  // (silence) rather than waiting to be filled again, so that its clock keeps the server's.
  attributes.prebuf = 0;
  attributes.minreq = static_cast<std::uint32_t>(wantedRequestFrames_ * kFrameBytes);
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  return attributes;
}

void PulseStream::hold(int bufferFrames, int requestFrames) {
  lock();
  const bool changed = bufferFrames != wantedBufferFrames_ || requestFrames != wantedRequestFrames_;
  wantedBufferFrames_ = bufferFrames;
  wantedRequestFrames_ = requestFrames;
  if (changed && stream_ != nullptr) {
    const pa_buffer_attr attributes = wantedAttributes();
    // The server answers with what it granted; the writes go by what it asks for meanwhile.
    pa_operation* asking = pa_stream_set_buffer_attr(
        stream_, &attributes,
        [](pa_stream* stream, int /*success*/, void* self) {
          auto& pulse = *static_cast<PulseStream*>(self);
          if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream))
            pulse.bufferFrames_ = static_cast<int>(granted->tlength / kFrameBytes);
        },
        this);
    if (asking != nullptr) pa_operation_unref(asking);
  }
  unlock();
}

void PulseStream::close() {
  if (stream_ == nullptr) return;
  lock();
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  source_ = nullptr;
  unlock();
}

double PulseStream::lagFrames(std::size_t writableBytes) {
  pa_usec_t latency = 0;
  int negative = 0;
  if (started_ && pa_stream_get_latency(stream_, &latency, &negative) == 0) {
    const double frames = static_cast<double>(latency) * rateHz_ / 1e6;
    return negative != 0 ? -frames : frames;
  }
  // Before the server's first answer: what it holds, as far as we know.
  const auto held = static_cast<double>(bufferFrames_) - static_cast<double>(writableBytes / kFrameBytes);
  return std::max(0.0, held);
}

void PulseStream::fill() {
  if (stream_ == nullptr || !source_) return;
  std::size_t writable = pa_stream_writable_size(stream_);
  if (writable == static_cast<std::size_t>(-1)) return;  // the stream failed
  writable -= writable % kFrameBytes;
  if (writable == 0) return;
  double lag = lagFrames(writable);
  while (writable > 0) {
    void* data = nullptr;
    std::size_t bytes = writable;
    if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || data == nullptr) return;
    bytes = std::min(bytes, writable);
    bytes -= bytes % kFrameBytes;
    if (bytes == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    source_(std::span(static_cast<std::int16_t*>(data), bytes / kFrameBytes), lag);
    if (pa_stream_write(stream_, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    lag += static_cast<double>(bytes / kFrameBytes);
    writable -= bytes;
  }
  const std::uint64_t now = nowMicroseconds();
  if (started_ && !timingAsked_ &&
      now - timingAskedAt_ >= static_cast<std::uint64_t>(kTimingInterval.count())) {
    pa_operation* asking = pa_stream_update_timing_info(
        stream_,
        [](pa_stream* /*stream*/, int /*success*/, void* self) {
          static_cast<PulseStream*>(self)->timingAsked_ = false;
        },
        this);
    if (asking != nullptr) {
      pa_operation_unref(asking);
      timingAsked_ = true;
      timingAskedAt_ = now;
    }
  }
}

std::unique_ptr<PulseCapture> PulseCapture::start(const std::string& appName, const std::string& sourceName,
                                                  int rateHz, int fragmentFrames, Sink sink,
                                                  std::string& error) {
  std::unique_ptr<PulseCapture> capture(new PulseCapture());
  capture->sourceName_ = sourceName;
  capture->rateHz_ = rateHz;
  capture->fragmentFrames_ = fragmentFrames;
  capture->sink_ = std::move(sink);
  capture->mainloop_ = pa_threaded_mainloop_new();
  if (capture->mainloop_ == nullptr) {
    error = "no PulseAudio main loop";
    return nullptr;
  }
  pa_threaded_mainloop_set_name(capture->mainloop_, "FretwiseHearing");
  capture->context_ = pa_context_new(pa_threaded_mainloop_get_api(capture->mainloop_), appName.c_str());
  if (capture->context_ == nullptr) {
    error = "no PulseAudio context";
    return nullptr;
  }
  pa_context_set_state_callback(capture->context_, &PulseCapture::contextChanged, capture.get());
  if (pa_context_connect(capture->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    error = pa_strerror(pa_context_errno(capture->context_));
    return nullptr;
  }
  if (pa_threaded_mainloop_start(capture->mainloop_) < 0) {
    error = "the PulseAudio main loop did not start";
    return nullptr;
  }
  return capture;
}

PulseCapture::~PulseCapture() {
  // Only lets go: a disconnect is sent, never waited for, and the main loop's thread is woken by
  // the loop itself, not by the server.
  if (mainloop_ != nullptr && context_ != nullptr) pa_threaded_mainloop_lock(mainloop_);
  if (stream_ != nullptr) {
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    if (mainloop_ != nullptr) pa_threaded_mainloop_unlock(mainloop_);
  }
  if (mainloop_ != nullptr) pa_threaded_mainloop_stop(mainloop_);
  if (context_ != nullptr) pa_context_unref(context_);
  if (mainloop_ != nullptr) pa_threaded_mainloop_free(mainloop_);
}

bool PulseCapture::failed(std::string& why) const {
  const std::lock_guard lock(mutex_);
  why = failure_;
  return !failure_.empty();
}

void PulseCapture::fail(const std::string& why) {
  const std::lock_guard lock(mutex_);
  if (failure_.empty()) failure_ = why.empty() ? "the sound server failed" : why;
}

void PulseCapture::contextChanged(pa_context* context, void* self) {
  auto& capture = *static_cast<PulseCapture*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) {
    if (capture.sourceName_.empty()) {
      capture.record(nullptr);
      return;
    }
    // A name from the device list is a source's description; its own name serves as well.
    if (pa_operation* asking = pa_context_get_source_info_list(context, &PulseCapture::sourceFound, self)) {
      pa_operation_unref(asking);
    } else {
      capture.fail(pa_strerror(pa_context_errno(context)));
    }
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    capture.fail(state == PA_CONTEXT_TERMINATED ? "the sound server ended the connection"
                                                : pa_strerror(pa_context_errno(context)));
  }
}

void PulseCapture::sourceFound(pa_context* context, const pa_source_info* info, int last, void* self) {
  auto& capture = *static_cast<PulseCapture*>(self);
  if (last < 0) {
    capture.fail(pa_strerror(pa_context_errno(context)));
    return;
  }
  if (last == 0) {
    if (info != nullptr && capture.sourceFound_.empty() &&
        (capture.sourceName_ == info->name ||
         (info->description != nullptr && capture.sourceName_ == info->description)))
      capture.sourceFound_ = info->name;
    return;
  }
  if (capture.sourceFound_.empty()) {
    capture.fail("no such device");
  } else {
    capture.record(capture.sourceFound_.c_str());
  }
}

void PulseCapture::record(const char* source) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rateHz_), 1};
  stream_ = pa_stream_new(context_, "Fretwise hearing", &spec, nullptr);
  if (stream_ == nullptr) {
    fail(pa_strerror(pa_context_errno(context_)));
    return;
  }
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  // What the server hands over at a time: the delay from the string to the reading.
  attributes.fragsize = static_cast<std::uint32_t>(fragmentFrames_ * static_cast<int>(sizeof(float)));
  pa_stream_set_state_callback(stream_, &PulseCapture::streamChanged, this);
  pa_stream_set_read_callback(stream_, &PulseCapture::readable, this);
  if (pa_stream_connect_record(stream_, source, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
    fail(pa_strerror(pa_context_errno(context_)));
}

void PulseCapture::streamChanged(pa_stream* stream, void* self) {
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (PA_STREAM_IS_GOOD(state)) return;
  auto& capture = *static_cast<PulseCapture*>(self);
  capture.fail(state == PA_STREAM_TERMINATED ? "the sound server ended the stream"
                                             : pa_strerror(pa_context_errno(capture.context_)));
}

void PulseCapture::readable(pa_stream* stream, std::size_t /*bytes*/, void* self) {
  auto& capture = *static_cast<PulseCapture*>(self);
  for (;;) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
    const std::size_t count = bytes / sizeof(float);
    if (data != nullptr) {
      capture.sink_(std::span(static_cast<const float*>(data), count));
    } else {
      // A hole in what was recorded: heard as silence, so the time it took is kept.
      const std::vector<float> silence(count, 0.0f);
      capture.sink_(silence);
    }
    pa_stream_drop(stream);
  }
}

#else

// Built without the library: SDL's own stream serves every sound system.

void PulseStream::hold(int, int) {}

std::unique_ptr<PulseStream> PulseStream::connect(const std::string& /*appName*/, std::string& error) {
  error = "built without PulseAudio";
  return nullptr;
}
PulseStream::~PulseStream() = default;
bool PulseStream::open(int, int, int, Source, std::string& error) {
  error = "built without PulseAudio";
  return false;
}
void PulseStream::close() {}
void PulseStream::lock() {}
void PulseStream::unlock() {}

std::unique_ptr<PulseCapture> PulseCapture::start(const std::string&, const std::string&, int, int, Sink,
                                                  std::string& error) {
  error = "built without PulseAudio";
  return nullptr;
}
PulseCapture::~PulseCapture() = default;
bool PulseCapture::failed(std::string& why) const {
  why = "built without PulseAudio";
  return true;
}

#endif

}  // namespace fw
