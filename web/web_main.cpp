// The page: the whole program on the web host, its files in the browser's storage.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "shell/program.h"
#include "top/startup.h"
#include "web_host.h"

// The page's side (fretwise_page.js): the folder kept in IndexedDB, read in before the program
// starts; whatever the program writes there is saved back by the page as it is closed.
EM_ASYNC_JS(void, fw_open_storage, (const char* folder),
            { await Module.fwOpenStorage(UTF8ToString(folder)); });
EM_JS(void, fw_ended, (const char* message), { Module.fwEnded(UTF8ToString(message)); });

namespace {

// Where the page keeps the program's files, and where the bundled files are built in.
constexpr char kFolder[] = "/fretwise";
constexpr char kBundle[] = "/bundle";
constexpr const char* kBundledFiles[] = {"fretw.sng", "fretw.sup"};

// The bundled song file and setup file, for a first visit; what the user has changed stays.
// (Copied with the C library: std::filesystem's copy would add to the wasm for two small files.)
void seedFolder() {
  for (const char* name : kBundledFiles) {
    const std::string target = std::string(kFolder) + "/" + name;
    if (std::FILE* existing = std::fopen(target.c_str(), "rb")) {
      std::fclose(existing);
      continue;
    }
    std::FILE* from = std::fopen((std::string(kBundle) + "/" + name).c_str(), "rb");
    std::FILE* to = from != nullptr ? std::fopen(target.c_str(), "wb") : nullptr;
    char buffer[4096];
    for (std::size_t read; to != nullptr && (read = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
      std::fwrite(buffer, 1, read, to);
    if (to != nullptr) std::fclose(to);
    if (from != nullptr) std::fclose(from);
  }
}

fw::WebHost* runningHost = nullptr;
fw::Program* runningProgram = nullptr;

}  // namespace

// One look at the microphone through the host's hear(), from the page: the samples it handed
// over, or -1 when there is no microphone; fw_heard_loudest() is then the loudest of them. For the
// page's tests of hearing, until the program itself listens here.
namespace {
float heardLoudest = 0;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int fw_hear_once() {
  if (runningHost == nullptr) return -1;
  std::vector<float> samples;
  if (!runningHost->hearNow(samples)) return -1;
  heardLoudest = 0;
  for (const float sample : samples) heardLoudest = std::max(heardLoudest, std::abs(sample));
  return static_cast<int>(samples.size());
}
extern "C" EMSCRIPTEN_KEEPALIVE float fw_heard_loudest() {
  return heardLoudest;
}

// For the page's file loading: the name the songs menu's "r" offers (what the hint for a loaded
// song file starts from), and the song the program marks as selected, set when the page's own
// song file made of a MIDI file is read, so that the song just made is the one selected.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fw_song_file_name() {
  return runningProgram != nullptr ? runningProgram->songFileName.c_str() : "fretw.sng";
}
extern "C" EMSCRIPTEN_KEEPALIVE void fw_select_song(int number) {
  if (runningProgram != nullptr && number >= 0 && number < fw::SongTable::kSongs)
    runningProgram->settings.songNumber = number;
}

int main() {
  fw_open_storage(kFolder);
  seedFolder();
  const auto host = std::make_unique<fw::WebHost>();
  runningHost = host.get();
  const auto program = std::make_unique<fw::Program>(*host);
  program->fileFolder = kFolder;
  runningProgram = program.get();
  try {
    fw::runProgram(*program);
  } catch (const fw::ProgramEnd& end) {
    host->presentNow();
    fw_ended(end.reason == fw::ProgramEnd::Reason::stop ? end.message.c_str() : "");
  } catch (const std::exception& error) {
    host->presentNow();
    fw_ended(error.what());
  }
  runningProgram = nullptr;
  runningHost = nullptr;
  return 0;
}
