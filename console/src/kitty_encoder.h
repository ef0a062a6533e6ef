// The kitty graphics protocol's side of image_encoder.h: one image for the window, placed
// once at its first patch and edited in place (its root frame) by every later one, so the
// terminal holds one image however many patches are drawn.
#pragma once

#include <memory>
#include <string>

#include "image_encoder.h"

namespace console {

// How a patch's pixels travel: 24-bit RGB through zlib (f=24,o=z), or a PNG with a
// palette of the colours it uses (f=100). The PNG is the smaller for every screen we draw
// (bench/image_encoder_bench.cpp), and so the default.
enum class KittyData { rgb_zlib, png };

// The image's id: our own, so that clear() deletes only what we put up.
constexpr unsigned kKittyImageId = 0x414D01;
// The largest payload of one escape sequence; a longer one is sent in chunks.
constexpr size_t kKittyChunkBytes = 4096;

std::unique_ptr<ImageEncoder> make_kitty_encoder(KittyData data = KittyData::png);

// Appends the graphics command with control keys `control` (without m) and `payload`
// (base64), split into chunks of at most kKittyChunkBytes: the keys ride on the first, the
// later ones carry only m (and q=2, so no chunk is answered).
void kitty_command_append(const std::string& control, const std::string& payload,
                          std::string& out);

}  // namespace console
