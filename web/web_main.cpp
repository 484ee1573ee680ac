// The page: the whole program on the web host, its files in the browser's storage.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_seeding.h"
#include "platform/program_ending.h"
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

std::string pathOf(const char* folder, std::string_view name) {
  return std::string(folder) + "/" + std::string(name);
}

bool fileThere(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// The bundled song file and setup file, for a first visit; what the user has changed stays.
// (Copied with the C library: std::filesystem's copy would add to the wasm for two small files.)
void seedFolder() {
  const auto copies =
      fw::planSeeding([](std::string_view name) { return fileThere(pathOf(kFolder, name)); }, 1,
                      [](std::size_t, std::string_view name) { return fileThere(pathOf(kBundle, name)); });
  for (const fw::SeedCopy& copy : copies) {
    std::FILE* from = std::fopen(pathOf(kBundle, copy.name).c_str(), "rb");
    std::FILE* to = from != nullptr ? std::fopen(pathOf(kFolder, copy.name).c_str(), "wb") : nullptr;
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
  fw::Ending ending;
  try {
    fw::runProgram(*program);
  } catch (...) {
    ending = fw::endingOf(std::current_exception());
  }
  // The last screen stays on the page, with what stopped the program said beside it.
  host->presentNow();
  fw_ended(ending.message.c_str());
  runningProgram = nullptr;
  runningHost = nullptr;
  return 0;
}
