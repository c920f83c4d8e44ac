// Format recognition by the leading bytes, and the dispatch to each format's decoder.
#include "image/decode.hpp"

#include <string_view>

namespace tolvar::image {

namespace {

// True only when all of s lies in bytes starting at `at`; the size test is split in two so that
// bytes.size() - at never underflows, e.g. a 10-byte input tested for "WEBP" at 8 has 2 < 4 bytes
// left and gives false.
bool starts_with(Bytes bytes, std::size_t at, std::string_view s) {
  if (bytes.size() < at || bytes.size() - at < s.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (bytes[at + i] != static_cast<std::uint8_t>(s[i])) return false;
  return true;
}

}  // namespace

// Tests run in order and the first match wins, so a signature that is a prefix of a later format's
// bytes must come after it.
std::optional<ImageFormat> recognise_format(Bytes b) {
  using namespace std::string_view_literals;
  if (starts_with(b, 0, "\x89PNG\r\n\x1A\n"sv)) return ImageFormat::Png;
  if (starts_with(b, 0, "\xFF\xD8\xFF"sv)) return ImageFormat::Jpeg;
  if (starts_with(b, 0, "GIF87a"sv) || starts_with(b, 0, "GIF89a"sv)) return ImageFormat::Gif;
  // Bytes 4 to 7, between the two tags, are not checked.
  if (starts_with(b, 0, "RIFF"sv) && starts_with(b, 8, "WEBP"sv)) return ImageFormat::WebP;
  // The sv suffix keeps the embedded NUL bytes, so each of these signatures is four bytes long; a
  // plain string literal would end at the NUL.
  if (starts_with(b, 0, "II*\0"sv) || starts_with(b, 0, "MM\0*"sv) ||  // classic TIFF
      starts_with(b, 0, "II+\0"sv) || starts_with(b, 0, "MM\0+"sv))    // BigTIFF
    return ImageFormat::Tiff;
  if (starts_with(b, 0, "DDS "sv)) return ImageFormat::Dds;
  if (starts_with(b, 0, "BM"sv)) return ImageFormat::Bmp;
  // Before ICO: an ftyp box of 256 bytes starts with the icon signature.
  if (starts_with(b, 4, "ftyp"sv) && (starts_with(b, 8, "avif"sv) || starts_with(b, 8, "avis"sv)))
    return ImageFormat::Avif;
  if (starts_with(b, 0, "\0\0\x01\0"sv)) return ImageFormat::Ico;
  if (starts_with(b, 0, "#?RADIANCE"sv) || starts_with(b, 0, "#?RGBE"sv)) return ImageFormat::Hdr;
  if (starts_with(b, 0, "\x76\x2F\x31\x01"sv)) return ImageFormat::OpenExr;
  if (starts_with(b, 0, "qoif"sv)) return ImageFormat::Qoi;
  // Any 'P' followed by a digit from 1 to 7 counts as PNM.
  if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return ImageFormat::Pnm;
  if (starts_with(b, 0, "farbfeld"sv)) return ImageFormat::Farbfeld;
  return std::nullopt;
}

// An AVIF file is recognised but refused with its own message rather than reported as
// unrecognised.
Decoded<ImageSize> decode_image(Bytes bytes) {
  const auto format = recognise_format(bytes);
  if (!format) return std::unexpected(std::string("unrecognised image format"));
  switch (*format) {
    case ImageFormat::Png: return decode_png(bytes);
    case ImageFormat::Jpeg: return decode_jpeg(bytes);
    case ImageFormat::Gif: return decode_gif(bytes);
    case ImageFormat::WebP: return decode_webp(bytes);
    case ImageFormat::Tiff: return decode_tiff(bytes);
    case ImageFormat::Dds: return decode_dds(bytes);
    case ImageFormat::Bmp: return decode_bmp(bytes);
    case ImageFormat::Ico: return decode_ico(bytes);
    case ImageFormat::Hdr: return decode_hdr(bytes);
    case ImageFormat::Avif: return std::unexpected(std::string("AVIF images are not decoded"));
    case ImageFormat::OpenExr: return decode_exr(bytes);
    case ImageFormat::Qoi: return decode_qoi(bytes);
    case ImageFormat::Pnm: return decode_pnm(bytes);
    case ImageFormat::Farbfeld: return decode_farbfeld(bytes);
  }
  // Reached only when *format holds a value outside the listed enumerators.
  return std::unexpected(std::string("unrecognised image format"));
}

}  // namespace tolvar::image
