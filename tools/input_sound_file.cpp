#include "input_sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include "platform/host.h"

namespace fw {

namespace {

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

bool readableRate(std::uint32_t rate) {
  return std::find(std::begin(kInputFileRatesHz), std::end(kInputFileRatesHz), static_cast<int>(rate)) !=
         std::end(kInputFileRatesHz);
}

std::string ratesText() {
  std::string text;
  const std::size_t count = std::size(kInputFileRatesHz);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += i + 1 == count ? " and " : ", ";
    text += std::to_string(kInputFileRatesHz[i]);
  }
  return text + " Hz";
}

// One sample of `bits` bits at `at`, as -1..1 of full scale.
float pcmSample(std::string_view bytes, std::size_t at, std::uint32_t bits) {
  switch (bits) {
    case 8:  // unsigned, 128 the middle
      return (static_cast<float>(static_cast<unsigned char>(bytes[at])) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(littleEndian(bytes, at, 2))) / 32768.0f;
    case 24: {
      // The top byte's sign through a shift of the three bytes to the top of a 32-bit word.
      const auto word = static_cast<std::int32_t>(littleEndian(bytes, at, 3) << 8);
      return static_cast<float>(static_cast<double>(word) / 2147483648.0);
    }
    default:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(littleEndian(bytes, at, 4))) /
                                2147483648.0);
  }
}

float floatSample(std::string_view bytes, std::size_t at, std::uint32_t bits) {
  if (bits == 32) {
    const std::uint32_t word = littleEndian(bytes, at, 4);
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    return value;
  }
  const std::uint64_t word = littleEndian(bytes, at, 4) | std::uint64_t{littleEndian(bytes, at + 4, 4)} << 32;
  double value = 0;
  std::memcpy(&value, &word, sizeof value);
  return static_cast<float>(value);
}

bool decodeWav(std::string_view bytes, std::vector<float>& samples, std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "not a WAV file";
    return false;
  }
  std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = littleEndian(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      format = littleEndian(bytes, body, 2);
      channels = littleEndian(bytes, body + 2, 2);
      rate = littleEndian(bytes, body + 4, 4);
      bits = littleEndian(bytes, body + 14, 2);
      // The extensible format names the true one in its first two bytes of sub-format.
      if (format == 0xFFFE && size >= 26 && body + 26 <= bytes.size())
        format = littleEndian(bytes, body + 24, 2);
    } else if (id == "data") {
      if (channels == 0) break;
      if (!readableRate(rate)) {
        error = "its rate is " + std::to_string(rate) + " Hz; the rates read are " + ratesText();
        return false;
      }
      const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool floats = format == 3 && (bits == 32 || bits == 64);
      if (!pcm && !floats) {
        error = "only PCM samples of 8, 16, 24 or 32 bits and float samples of 32 or 64 bits are read";
        return false;
      }
      const std::size_t frameBytes = std::size_t{channels} * bits / 8;
      const std::size_t end = body + std::min(size, bytes.size() - body);
      const std::size_t frames = (end - body) / frameBytes;
      if (static_cast<double>(frames) > kLongestInputSeconds * rate) {
        error = "longer than " + std::to_string(static_cast<int>(kLongestInputSeconds / 60)) + " minutes";
        return false;
      }
      std::vector<float> read(frames);
      for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::size_t from = body + frame * frameBytes;
        read[frame] = pcm ? pcmSample(bytes, from, bits) : floatSample(bytes, from, bits);
      }
      samples = rate == kInputRateHz ? std::move(read) : resampleToInputRate(read, static_cast<int>(rate));
      return true;
    }
    // A chunk's size may claim more than the file holds: then there is nothing after it.
    if (size >= bytes.size() - body) break;
    at = body + size + (size & 1);
  }
  error = "no sound data in it";
  return false;
}

// I0, the modified Bessel function of the first kind, by its series: the Kaiser window's shape.
double besselI0(double x) {
  double sum = 1, term = 1;
  const double quarterSquare = x * x / 4;
  for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
    term *= quarterSquare / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// The interpolation filter's shape: zero crossings of the sinc on each side, and the Kaiser
// window's beta (about 80 dB down beyond the band's edge). The band ends a little short of the
// lower rate's half, so that the window's slope lies below where the rate folds it.
constexpr int kZeroCrossings = 32;
constexpr double kKaiserBeta = 8.0;
constexpr double kBandFraction = 0.9;

}  // namespace

std::vector<float> resampleToInputRate(std::span<const float> samples, int rateHz) {
  // Output frame j lies at input time j * down / up, between two input frames: at one of `up`
  // phases after the earlier one, each a row of the table.
  const int common = std::gcd(rateHz, kInputRateHz);
  const auto up = static_cast<std::size_t>(kInputRateHz / common);
  const auto down = static_cast<std::size_t>(rateHz / common);
  // The band that passes, in cycles per input sample, and the filter's reach in input samples.
  const double cutoff =
      kBandFraction * 0.5 * std::min(1.0, static_cast<double>(up) / static_cast<double>(down));
  const double reach = kZeroCrossings / (2 * cutoff);
  const auto taps = static_cast<std::size_t>(std::ceil(reach)) * 2;
  const auto before = static_cast<std::ptrdiff_t>(taps / 2 - 1);  // taps before the earlier frame
  std::vector<double> table(up * taps);
  const double windowNorm = besselI0(kKaiserBeta);
  for (std::size_t phase = 0; phase < up; ++phase) {
    double* row = table.data() + phase * taps;
    double sum = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      // How far input frame (earlier + k - before) lies from the output's time.
      const double distance = static_cast<double>(static_cast<std::ptrdiff_t>(k) - before) -
                              static_cast<double>(phase) / static_cast<double>(up);
      const double x = 2 * cutoff * distance;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double edge = distance / reach;
      const double window =
          std::abs(edge) >= 1 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1 - edge * edge)) / windowNorm;
      row[k] = 2 * cutoff * sinc * window;
      sum += row[k];
    }
    // Each phase passes a steady level as it is, so no ripple at the rate of the phases comes in.
    for (std::size_t k = 0; k < taps; ++k) row[k] /= sum;
  }

  const std::size_t frames = samples.size();
  const std::size_t outFrames = (frames * up + down - 1) / down;
  std::vector<float> out(outFrames);
  const auto last = static_cast<std::ptrdiff_t>(frames);
  for (std::size_t j = 0; j < outFrames; ++j) {
    const std::size_t position = j * down;
    const auto earlier = static_cast<std::ptrdiff_t>(position / up);
    const double* row = table.data() + (position % up) * taps;
    const std::ptrdiff_t first = earlier - before;
    // Beyond both ends of the file is silence.
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, first);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(last, first + static_cast<std::ptrdiff_t>(taps));
    double sum = 0;
    for (std::ptrdiff_t i = from; i < to; ++i)
      sum += row[i - first] * static_cast<double>(samples[static_cast<std::size_t>(i)]);
    out[j] = static_cast<float>(sum);
  }
  return out;
}

bool decodeInputSound(std::string_view bytes, bool raw, std::vector<float>& samples, std::string& error) {
  samples.clear();
  if (!raw) return decodeWav(bytes, samples, error);
  samples.resize(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return true;
}

namespace {

// A file open for reading, closed when it goes.
struct OpenFile {
  int descriptor = -1;
  struct stat status {};
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

std::string withReason(const std::string& what, int number) {
  return what + ": " + std::strerror(number);
}

// Opens the file if it is a plain one. What the name is gets looked at before it is opened, since
// opening a device or a pipe can itself wait or do something; and the file opened gets looked at
// again, in case the name has changed meanwhile (not waiting, whatever it turned into).
bool openPlainFile(const std::filesystem::path& path, OpenFile& file, std::string& error) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    error = withReason("cannot open it", errno);
    return false;
  }
  if (!S_ISREG(named.st_mode)) {
    error = "not a plain file";
    return false;
  }
  file.descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.descriptor < 0) {
    error = withReason("cannot open it", errno);
    return false;
  }
  if (::fstat(file.descriptor, &file.status) != 0 || !S_ISREG(file.status.st_mode)) {
    error = "not a plain file";
    return false;
  }
  return true;
}

// The file's bytes, as many as its file system says it holds. A file of the system that tells a
// size of 0 (the kernel's message log, a process's memory) is not read at all: reading such a
// file can wait for ever or take away what it gives.
bool readBytes(const OpenFile& file, std::string& bytes, std::string& error) {
  const auto size = static_cast<std::uintmax_t>(file.status.st_size);
  if (size > kLargestInputFileBytes) {
    error = "larger than " + std::to_string(kLargestInputFileBytes >> 20) + " MiB";
    return false;
  }
  if (size == 0) {
    error = "it is empty";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = ::read(file.descriptor, bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = withReason("cannot read it", errno);
      return false;
    }
    if (count == 0) break;  // it has shrunk since: what there is
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return true;
}

bool isRaw(const std::filesystem::path& path) {
  return path.extension() == ".raw";
}

}  // namespace

bool readInputSound(const std::filesystem::path& path, std::vector<float>& samples, std::string& error) {
  OpenFile file;
  std::string bytes;
  if (!openPlainFile(path, file, error) || !readBytes(file, bytes, error)) return false;
  return decodeInputSound(bytes, isRaw(path), samples, error);
}

std::shared_ptr<const std::vector<float>> InputSoundFiles::read(const std::filesystem::path& path,
                                                                std::string& error) {
  OpenFile file;
  if (!openPlainFile(path, file, error)) return nullptr;
  const struct stat& status = file.status;
  const Identity identity{static_cast<std::uintmax_t>(status.st_dev),
                          static_cast<std::uintmax_t>(status.st_ino),
                          static_cast<std::intmax_t>(status.st_size),
                          static_cast<std::intmax_t>(status.st_mtim.tv_sec),
                          status.st_mtim.tv_nsec,
                          isRaw(path)};
  if (const auto known = read_.find(identity); known != read_.end()) return known->second;
  std::string bytes;
  if (!readBytes(file, bytes, error)) return nullptr;
  auto samples = std::make_shared<std::vector<float>>();
  if (!decodeInputSound(bytes, isRaw(path), *samples, error)) return nullptr;
  read_.emplace(identity, samples);
  return samples;
}

}  // namespace fw
