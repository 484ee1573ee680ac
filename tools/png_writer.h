#pragma once

#include <string>

#include "platform/screen.h"

namespace fw {

// Writes the screen as an 8-bit palette PNG in the program's 16 colours. False if it cannot.
bool writeScreenPng(const Screen& screen, const std::string& fileName);

}  // namespace fw
