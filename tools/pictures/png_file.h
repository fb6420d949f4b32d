// PNG files of a Bitmap, through libpng: written 8-bit RGBA, and read back for comparison.
#pragma once

#include <filesystem>
#include <optional>

#include "tools/pictures/icon.h"

namespace nova::pictures {

// False when the file cannot be written.
bool writePng(const std::filesystem::path& file, const Bitmap& bitmap);
// The pixels of a PNG file as 8-bit RGBA, or nothing when it is missing or unreadable.
std::optional<Bitmap> readPng(const std::filesystem::path& file);

}  // namespace nova::pictures
