// What the PDF and SVG writers learn of an image area's bytes before using them: PNG and JPEG
// only, described by their headers, with a copy of the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/error.hpp"

namespace tolvar::render {

enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1 };

struct ImageInfo {
  std::string color_space;  // "DeviceGray", "DeviceRGB", "DeviceCMYK"
  std::string data;         // a copy of all the input bytes
  std::uint32_t width = 0, height = 0;
  ImageFormat format = ImageFormat::Png;
  std::uint8_t bits_per_component = 8;  // always 8, whatever the file stores

  static model::Result<ImageInfo> from_bytes(std::span<const std::uint8_t> bytes);
};

// The PNG decoder's memory limit for inspection and embedding.
inline constexpr std::size_t kPngMemoryLimit = std::size_t{1} << 26;  // 64 MiB

// Drop the alpha sample of each pixel, unblended. Reads at most the pixels the input holds.
std::string rgba_to_rgb(std::string_view samples, std::uint32_t width, std::uint32_t height);
std::string gray_alpha_to_gray(std::string_view samples, std::uint32_t width,
                               std::uint32_t height);

}  // namespace tolvar::render
