/*
 * Both directions use libpng's simplified API, where one png_image carries size, format and state
 * between calls. The row stride of 0 means tightly packed rows, so writing needs width * height *
 * 4 bytes in bitmap.rgba.
 */
#include "tools/pictures/png_file.h"

#include <png.h>

namespace nova::pictures {

bool writePng(const std::filesystem::path& file, const Bitmap& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_file(&image, file.c_str(), 0, bitmap.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

std::optional<Bitmap> readPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return std::nullopt;
  // Must come after the begin call, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which computes the buffer size from it.
  image.format = PNG_FORMAT_RGBA;
  Bitmap bitmap{static_cast<int>(image.width), static_cast<int>(image.height),
                std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return bitmap;
}

}  // namespace nova::pictures
