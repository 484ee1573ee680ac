// Runs the metronome on the window program's host for a while, so that its ticks can be measured
// in what the sound device was given (SDL's disk audio driver writes it to a file; see
// metronome_timing.sh). Prints one line "flash S" for every flash of the bob, S the sound clock's
// seconds when the step that shows it was drawn (or the moment it was handed over for, drawn ahead),
// and at the end how far the sound clock and the steady clock have drifted apart.
//
// usage: fretwise_metronome_timing SPEED SECONDS [METER [SUBDIVISION]]
//   METER "6/8" (or "-" for none), SUBDIVISION "Triplets" as the metronome's menu names them

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <thread>

#include "platform/palette.h"
#include "platform/program_end.h"
#include "screen/pendulum.h"
#include "sdl_host.h"
#include "shell/beat_grid.h"
#include "shell/program.h"

namespace {

// The window host, with a look at the picture every time the program polls the keyboard, which
// the metronome does once a step, right after drawing it (for the moment it handed over, where the
// host takes the steps ahead).
class WatchingHost final : public fw::Host {
 public:
  explicit WatchingHost(fw::SdlHost& host) : host_(host) {}

  void attachScreen(const fw::Screen& screen) override {
    screen_ = &screen;
    host_.attachScreen(screen);
  }
  std::string pollKey() override {
    bool flashing = false;
    for (int x = 161; x < 480 && !flashing; ++x) flashing = screen_->point(x, 348) == fw::colour::lightCyan;
    // A step drawn ahead is shown at the moment it was handed over for.
    if (flashing && !flashing_) std::printf("flash %.6f\n", ahead_ ? aheadSeconds_ : host_.soundSeconds());
    flashing_ = flashing;
    return host_.pollKey();
  }
  bool showsPicturesAhead() override { return host_.showsPicturesAhead(); }
  void showAhead(double soundSeconds, double wakeBySeconds) override {
    ahead_ = true;
    aheadSeconds_ = soundSeconds;
    host_.showAhead(soundSeconds, wakeBySeconds);
  }
  void waitForKey(double deadlineSeconds) override { host_.waitForKey(deadlineSeconds); }
  double monotonicSeconds() override { return host_.monotonicSeconds(); }
  void sleepUntil(double deadlineSeconds) override { host_.sleepUntil(deadlineSeconds); }
  std::string timeOfDay() override { return host_.timeOfDay(); }
  void play(std::string_view macro, std::span<const fw::Tone> tones) override { host_.play(macro, tones); }
  void beep() override { host_.beep(); }
  double soundSeconds() override { return host_.soundSeconds(); }
  void playAt(std::string_view macro, std::span<const fw::Tone> tones, double startSeconds) override {
    host_.playAt(macro, tones, startSeconds);
  }
  bool hear(std::vector<float>& samples) override { return host_.hear(samples); }

 private:
  fw::SdlHost& host_;
  const fw::Screen* screen_ = nullptr;
  bool flashing_ = false;
  bool ahead_ = false;
  double aheadSeconds_ = 0;
};

// The index of the entry of `table` named `name`; 0 (none) for "-"; -1 for a name it lacks.
template <typename Table>
int indexNamed(const Table& table, const std::string& name) {
  if (name == "-") return 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: fretwise_metronome_timing SPEED SECONDS [METER [SUBDIVISION]]\n");
    return 2;
  }
  const int speed = std::atoi(argv[1]);
  const double seconds = std::atof(argv[2]);
  fw::MetronomeSettings metronome;
  metronome.meter = argc > 3 ? indexNamed(fw::meterShapes(), argv[3]) : 0;
  metronome.subdivision = argc > 4 ? indexNamed(fw::subdivisions(), argv[4]) : 0;
  if (metronome.meter < 0 || metronome.subdivision < 0) {
    std::fprintf(stderr, "no such meter or subdivision\n");
    return 2;
  }
  try {
    fw::SdlHost sdlHost;
    if (!sdlHost.hasSound()) std::fprintf(stderr, "no sound device: the ticks are timed by the clock\n");
    WatchingHost host(sdlHost);
    fw::Program program(host);
    program.settings.speed = speed;
    program.settings.metronome = metronome;
    program.modeKey = std::string(fw::playMode::metronome);
    // "e" typed after the time, as the user would end the run.
    std::thread stopper([seconds] {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      std::strcpy(event.text.text, "e");
      SDL_PushEvent(&event);
    });
    const double steadyStart = host.monotonicSeconds();
    const double soundStart = host.soundSeconds();
    fw::runPendulum(program);
    stopper.join();
    const double steady = host.monotonicSeconds() - steadyStart;
    const double sound = host.soundSeconds() - soundStart;
    std::printf("ran %.3f s on the steady clock, %.3f s on the sound clock (%+.0f ppm)\n", steady, sound,
                (sound / steady - 1) * 1e6);
    return 0;
  } catch (const fw::NoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const fw::ProgramEnd&) {
    return 1;
  }
}
