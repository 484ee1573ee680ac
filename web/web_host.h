#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/host_core.h"
#include "platform/host_devices.h"
#include "platform/screen.h"
#include "web_audio.h"
#include "web_keys.h"

namespace fw {

// The page's devices, for its HostCore: the canvas, the keyboard through html5.h, the page's
// clock, sound through Web Audio (web_audio.h) and the page's microphone (getUserMedia).
//
// The program's blocking flow is kept by Asyncify: every wait suspends the program and hands the
// page back to the browser until a key comes, the deadline passes, a frame is due or the sound
// needs topping up, so a program that waits for a key costs no CPU.
class WebDevices : public HostClock, public KeysIn, public FramesOut, public SoundOut, public SamplesIn {
 public:
  WebDevices();

  double nowSeconds() override;

  // Keys come by the page's callback (WebHost::keyDown), straight into the buffer.
  void takeKeys(KeyBuffer& /*keys*/) override {}
  void waitForInput(KeyBuffer& keys, double timeoutMs) override;

  double showIntervalSeconds() override;
  bool needsWholePicture() override { return !presentedAny_; }
  void invalidate() override { presentedAny_ = false; }
  // The canvas keeps what it was given: reshow() has nothing to do.
  double show(const Picture& picture) override;

  int sampleRateHz() override { return audio_.sampleRateHz(); }
  std::int64_t schedule(std::span<const Tone> tones) override;
  void scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) override;
  std::int64_t endFrame() override { return audio_.endFrame(); }
  std::int64_t framesPlayed() override { return audio_.framesPlayed(); }
  double audibleFrame(double /*nowSeconds*/) override { return static_cast<double>(audio_.framesPlayed()); }
  // The AudioContext's clock, which a wait stops waiting for when it stands still.
  double soundSeconds(double /*nowSeconds*/, double /*stallSeconds*/) override {
    return audio_.framesToSeconds(audio_.framesPlayed());
  }
  std::int64_t returnLeadFrames() override;
  // The microphone's samples come a little behind the page's clock: the rendering's lead as margin.
  std::int64_t tailFrames() override { return WebAudio::kLeadFrames; }
  void service() override { audio_.topUp(); }
  double serviceBySeconds(double nowSeconds) override;

  bool asking() override;
  bool take(std::vector<float>& samples) override;
  void drop() override;
  bool hearWhileSounding() override;

 protected:
  WebAudio audio_;

 private:
  const double startMs_;
  bool presentedAny_ = false;
  std::vector<std::uint8_t> rgba_;  // the canvas's picture, four bytes a pixel
};

// The page's host: its devices under the host core, which decides everything else (when a picture
// is shown, every wait, the sound's waits and hearing while the program sounds). What was drawn for
// a note is shown when the note is heard, as in the window.
class WebHost final : private WebDevices, public HostCore {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Hearing without waiting for the user's answer to the browser's question (true while it is being
  // asked): for a look from the page, outside the program's own waits.
  bool hearNow(std::vector<float>& samples);

  // A key pressed in the page; the page's own keys (full screen) are taken here. True when the
  // key was the program's or the page's, so the browser does nothing more with it.
  bool keyDown(const BrowserKey& key);

  // The Host's, not the devices' of the same name.
  using HostCore::soundSeconds;
};

}  // namespace fw
