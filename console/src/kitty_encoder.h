// The kitty graphics protocol's side of image_encoder.h: one image for the window, placed
// once at its first patch and edited in place (its root frame) by every later one, so the
// terminal holds one image however many patches are drawn.
#pragma once

#include <memory>
#include <string>

#include "image_encoder.h"

namespace console {

// How a patch's pixels travel: 24-bit RGB through zlib (f=24,o=z), a PNG with a palette
// of the colours it uses (f=100), or the smaller of the two. The PNG is a third of the
// bytes of the RGB on whole art screens, and faster to make; on a cell or two the RGB is
// the shorter (the PNG's own chunks weigh more there), so `smaller` tries both on small
// patches only (bench/image_encoder_bench.cpp).
enum class KittyData { rgb_zlib, png, smaller };

// The image's id: our own, so that clear() deletes only what we put up.
constexpr unsigned kKittyImageId = 0x414D01;
// The largest payload of one escape sequence; a longer one is sent in chunks.
constexpr size_t kKittyChunkBytes = 4096;

std::unique_ptr<ImageEncoder> make_kitty_encoder(KittyData data = KittyData::smaller);

// Appends the graphics command with control keys `control` (without m) and `payload`
// (base64), split into chunks of at most kKittyChunkBytes: the keys ride on the first, the
// later ones carry only m (and q=2, so no chunk is answered).
void kitty_command_append(const std::string& control, const std::string& payload,
                          std::string& out);

}  // namespace console
