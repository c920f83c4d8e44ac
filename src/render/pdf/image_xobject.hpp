// Image XObjects from inspected images: a JPEG file embedded whole as a DCT stream; a PNG decoded,
// stripped of its alpha samples and compressed again as one zlib stream of raw samples.
#pragma once

#include <string>
#include <string_view>

#include "model/error.hpp"
#include "render/image_info.hpp"
#include "render/pdf/document.hpp"

namespace tolvar::render::pdf {

// The XObject record of an image that ImageInfo::from_bytes accepted; reads the header again.
model::Result<PdfImage> make_image_xobject(const ImageInfo& info);

// `data` as one zlib stream at level 6 appended to `out`; on failure the message of the stage
// that failed ("Compression error: {}" or "Compression finish error: {}").
model::Result<void> append_zlib_level6(std::string& out, std::string_view data);

}  // namespace tolvar::render::pdf
