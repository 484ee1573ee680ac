#pragma once

// The fuzz targets' entry points. Each takes one input as bytes, runs it through a reader of the
// program, checks what must hold and aborts with a message when it does not. The same functions
// are built into libFuzzer programs (make fuzz) and into the regression replay of the test suite.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fw::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

// Music-macro strings, one a line, parsed in turn, placed on the sound timeline and rendered.
void musicMacro(const std::uint8_t* data, std::size_t size);
// The typed-number reader, checked against strtod on the same leading part.
void leadingNumber(const std::uint8_t* data, std::size_t size);
// The line editor, with the bytes as keys (a 0 byte and the byte after it make an extended key).
void editLine(const std::uint8_t* data, std::size_t size);
// The bytes as a headless script, the whole program run with its waits and its total time capped.
void headlessScript(const std::uint8_t* data, std::size_t size);
// The field reader over a file, with numbers, texts and end tests in the order the input's first four
// bytes give (see fieldReaderInput); the rest of the input is the file.
void fieldReader(const std::uint8_t* data, std::size_t size);
// The bytes as a setup file read into the settings; what is read must be in range and must come back
// the same when written and read again.
void setupFile(const std::uint8_t* data, std::size_t size);
// The bytes as a song file read into a song table, then every song in it played through slot by slot.
void songFile(const std::uint8_t* data, std::size_t size);
// The bytes as a MIDI file for the import tool: read, listed and every track converted to a song that
// the program's own reader must read back as it was written.
void importMidi(const std::uint8_t* data, std::size_t size);
// The same for the bytes as a MusicXML score.
void importMusicXml(const std::uint8_t* data, std::size_t size);
// The same for the bytes as a compressed MusicXML score (.mxl): the zip archive, its container and
// the score it names.
void importMxl(const std::uint8_t* data, std::size_t size);
// The pitch tracker: the bytes after the first as samples (16-bit or float, as the first byte's lowest
// bit says), fed whole and in blocks of the length its other bits give; each reading must be in range
// and the same both ways.
void pitchTracker(const std::uint8_t* data, std::size_t size);
// The onset detector, from the same bytes as the tracker: the onsets the same fed whole, in blocks
// and after a reset, each within what was fed and after the one before.
void onsetDetector(const std::uint8_t* data, std::size_t size);
// The chord check, from the same bytes as the tracker, listening for a C chord: the verdicts the same
// fed whole and in blocks, each within what was fed, after the one before, and in range.
void chordCheck(const std::uint8_t* data, std::size_t size);
// The bytes as a WAV file for the headless driver's "hear", resampled to the input rate.
void inputSound(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;  // also the folder of its regression inputs and its corpus
  Entry entry;
};

inline constexpr std::array<Target, 14> kTargets{{
    {"music_macro", musicMacro},
    {"leading_number", leadingNumber},
    {"edit_line", editLine},
    {"headless_script", headlessScript},
    {"field_reader", fieldReader},
    {"setup_file", setupFile},
    {"song_file", songFile},
    {"import_midi", importMidi},
    {"import_musicxml", importMusicXml},
    {"import_mxl", importMxl},
    {"pitch_tracker", pitchTracker},
    {"input_sound", inputSound},
    {"onset_detector", onsetDetector},
    {"chord_check", chordCheck},
}};

// The bytes as samples for the listening targets: 16-bit little-endian PCM, or 32-bit floats as
// they lie (NaN, infinities and all).
std::vector<float> samplesOf(const std::uint8_t* data, std::size_t size, bool pcm16);

// The input of a listening target: the bytes after the first as samples (16-bit or float, as the
// first byte's lowest bit says), repeated or cut to count so that every input costs the same, and
// the length of the blocks to feed them in again, from the first byte's other bits. No samples for
// an input too short to hold one.
struct ListeningInput {
  std::vector<float> samples;
  std::size_t block = 1;
};
ListeningInput listeningInput(const std::uint8_t* data, std::size_t size, std::size_t count);

// Aborts with the target's finding when the condition does not hold, in every build.
void check(bool condition, std::string_view finding);

// The input of the field-reader target for a file and the reads to make of it, one letter a read:
// "n" a number, "t" a text, "e" the end test. The reads go round the first sixteen letters until
// the file is read; they are packed two bits a read into the input's first four bytes.
std::string fieldReaderInput(std::string_view reads, std::string_view file);

// The bytes as a file of the given name in a folder of this process's own, replaced at every call:
// the import tool takes files, not bytes. Gives the file's path.
std::filesystem::path asFile(std::string_view name, std::string_view bytes);

}  // namespace fw::fuzz
