// The page: the whole program on the web host, its files in the browser's storage.

#include <emscripten.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/program_end.h"
#include "shell/program.h"
#include "top/startup.h"
#include "web_host.h"

// The page's side (fretwise_page.js): the folder kept in IndexedDB, read in before the program
// starts; whatever the program writes there is saved back by the page as it is closed.
EM_ASYNC_JS(void, fw_open_storage, (const char* folder), { await Module.fwOpenStorage(UTF8ToString(folder)); });
EM_JS(void, fw_ended, (const char* message), { Module.fwEnded(UTF8ToString(message)); });

namespace {

namespace fs = std::filesystem;

// Where the page keeps the program's files, and where the bundled files are built in.
constexpr char kFolder[] = "/fretwise";
constexpr char kBundle[] = "/bundle";

// The bundled song file and setup file, for a first visit; what the user has changed stays.
void seedFolder() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kBundle, error)) {
    const fs::path target = fs::path(kFolder) / entry.path().filename();
    if (!fs::exists(target, error)) fs::copy_file(entry.path(), target, error);
  }
}

}  // namespace

int main() {
  fw_open_storage(kFolder);
  seedFolder();
  const auto host = std::make_unique<fw::WebHost>();
  const auto program = std::make_unique<fw::Program>(*host);
  program->fileFolder = kFolder;
  try {
    fw::runProgram(*program);
  } catch (const fw::ProgramEnd& end) {
    host->presentNow();
    fw_ended(end.reason == fw::ProgramEnd::Reason::stop ? end.message.c_str() : "");
  } catch (const std::exception& error) {
    host->presentNow();
    fw_ended(error.what());
  }
  return 0;
}
