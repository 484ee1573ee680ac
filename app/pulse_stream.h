#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_source_info;
struct pa_buffer_attr;

namespace fw {

// A playback stream of the program's own on a PulseAudio server (or a server that speaks its
// protocol), for where SDL's stream on it costs too much: SDL asks the server for one buffer and
// lets it choose how often to ask for more, a quarter of that buffer at a time, which wakes the
// program a hundred times a second while anything sounds. Here the server asks for half the buffer
// at a time, and says how late what is written now will be heard.
//
// The stream never waits for sound once started: if the program falls behind, the server plays
// silence, its read position runs on past what was written, and what is written for the frames
// already past is dropped. So a gap delays only what was meant for it, and the stream's frame count
// keeps the server's clock.
class PulseStream {
 public:
  // Fills `out` with the next frames, `lagFrames` ahead of the frame heard at this moment. Called on
  // the stream's own thread, under lock().
  using Source = std::function<void(std::span<std::int16_t> out, double lagFrames)>;

  // Connects to the server the environment names (or the usual one); nullptr with the reason in
  // `error` when there is none to be had.
  static std::unique_ptr<PulseStream> connect(const std::string& appName, std::string& error);
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Opens a 16-bit mono stream at `rateHz` that holds about `bufferFrames` in all, asked for
  // `requestFrames` at a time, fills it from `source` and starts it. False with the reason in
  // `error` when the server refuses.
  bool open(int rateHz, int bufferFrames, int requestFrames, Source source, std::string& error);
  // Ends the stream (the connection stays, for the next one).
  void close();
  bool isOpen() const { return stream_ != nullptr; }
  // From now on (and for a stream opened later) the stream holds `bufferFrames` in all, asked for
  // `requestFrames` at a time. The server then sets its sink's latency to match: holding more wakes
  // both the server and the program less often, for sound placed that much further ahead.
  void hold(int bufferFrames, int requestFrames);
  // While locked, the source is not called.
  void lock();
  void unlock();

 private:
  PulseStream() = default;
  static void contextChanged(pa_context* context, void* self);
  static void streamChanged(pa_stream* stream, void* self);
  static void writable(pa_stream* stream, std::size_t bytes, void* self);
  void fill();
  // Waits, locked, until done() holds or the server has been given long enough to answer; false
  // when it has not answered.
  bool waitUntil(const std::function<bool()>& done);
  // How far ahead of what is heard now the next frame written will be, in frames.
  double lagFrames(std::size_t writableBytes);
  std::string contextError() const;

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  Source source_;
  int rateHz_ = 0;
  int bufferFrames_ = 0;  // what the server holds in all, as it granted it
  // What is asked of the server: by open(), then by hold().
  int wantedBufferFrames_ = 0;
  int wantedRequestFrames_ = 0;
  // The attributes asked for, `wanted...` in bytes.
  pa_buffer_attr wantedAttributes() const;
  bool started_ = false;
  // When the server was last asked where its playback stands (the stream's own microseconds).
  std::uint64_t timingAskedAt_ = 0;
  bool timingAsked_ = false;
};

// A record stream of the program's own on a PulseAudio server, for hearing. Nothing here waits for
// the server: it connects and opens the stream on its own thread, and ending it only lets go of
// the connection. SDL's stream on a server whose process has stopped cannot even be closed until
// the server runs again, which held the program up for as long; a server that has gone away must
// not keep the program from its keys.
class PulseCapture {
 public:
  // Takes what the server recorded, mono floats at the rate asked for; called on the stream's own
  // thread.
  using Sink = std::function<void(std::span<const float> samples)>;

  // Starts connecting to the server the environment names (or the usual one) and recording, at
  // `rateHz`, `fragmentFrames` at a time, from the source of that name or description ("" the
  // server's default). nullptr with the reason in `error` when there is no starting.
  static std::unique_ptr<PulseCapture> start(const std::string& appName, const std::string& sourceName,
                                             int rateHz, int fragmentFrames, Sink sink, std::string& error);
  ~PulseCapture();
  PulseCapture(const PulseCapture&) = delete;
  PulseCapture& operator=(const PulseCapture&) = delete;

  // Whether it has failed, for good (the server refused, went away or ended the stream), and why.
  bool failed(std::string& why) const;

 private:
  PulseCapture() = default;
  static void contextChanged(pa_context* context, void* self);
  static void streamChanged(pa_stream* stream, void* self);
  static void readable(pa_stream* stream, std::size_t bytes, void* self);
  static void sourceFound(pa_context* context, const pa_source_info* info, int last, void* self);
  void record(const char* source);
  void fail(const std::string& why);

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::string sourceName_;
  std::string sourceFound_;  // the source's own name, found from its description
  int rateHz_ = 0;
  int fragmentFrames_ = 0;
  Sink sink_;
  mutable std::mutex mutex_;
  std::string failure_;  // guarded by mutex_; "" while it works
};

}  // namespace fw
