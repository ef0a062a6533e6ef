// The search tries every place the picture fits. A place is first tested at the pixels
// where the picture's colour changes (a few hundred, spread over it), so a wrong place,
// however much black it shares with the picture, fails at once; only a place that passes
// them all is compared pixel by pixel.
#include "picture_find.h"

#include <cstdlib>
#include <vector>

namespace window_shot {
namespace {

constexpr size_t kMostProbes = 512;

struct Point {
  int x, y;
};

int channel_difference(const uint8_t* a, const uint8_t* b) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c]));
  return d;
}

// The picture's pixels whose colour differs from the one before them, evenly thinned.
std::vector<Point> probes_of(const RgbImage& p, int rows) {
  std::vector<Point> edges;
  for (int y = 0; y < rows; ++y)
    for (int x = 1; x < p.width; ++x)
      if (channel_difference(p.at(x, y), p.at(x - 1, y)) != 0) edges.push_back({x, y});
  if (edges.size() <= kMostProbes) return edges;
  std::vector<Point> probes;
  for (size_t i = 0; i < kMostProbes; ++i) probes.push_back(edges[i * edges.size() / kMostProbes]);
  return probes;
}

// How far the picture at (ox, oy) holds: the probes passed, then the pixels in order;
// `bad` is the first that fails (x < 0 when none does).
long place_score(const RgbImage& shot, const RgbImage& p, int rows, int tolerance,
                 const std::vector<Point>& probes, int ox, int oy, Point& bad) {
  long score = 0;
  for (const Point& q : probes) {
    if (channel_difference(shot.at(ox + q.x, oy + q.y), p.at(q.x, q.y)) > tolerance)
      return bad = q, score;
    ++score;
  }
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < p.width; ++x, ++score)
      if (channel_difference(shot.at(ox + x, oy + y), p.at(x, y)) > tolerance)
        return bad = {x, y}, score;
  bad = {-1, -1};
  return score;
}

// The largest channel difference of the picture at (ox, oy).
int largest_difference(const RgbImage& shot, const RgbImage& p, int rows, int ox, int oy) {
  int largest = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < p.width; ++x)
      largest = std::max(largest, channel_difference(shot.at(ox + x, oy + y), p.at(x, y)));
  return largest;
}

}  // namespace

PictureMatch picture_find(const RgbImage& shot, const RgbImage& picture, int rows, int tolerance) {
  PictureMatch m;
  if (rows <= 0 || rows > picture.height) rows = picture.height;
  if (picture.width > shot.width || rows > shot.height || picture.width == 0) return m;
  const std::vector<Point> probes = probes_of(picture, rows);
  long best = -1;
  for (int oy = 0; oy + rows <= shot.height; ++oy)
    for (int ox = 0; ox + picture.width <= shot.width; ++ox) {
      Point bad;
      long score = place_score(shot, picture, rows, tolerance, probes, ox, oy, bad);
      if (bad.x < 0) {
        m.found = true, m.x = ox, m.y = oy, m.bad_x = m.bad_y = -1;
        m.largest = largest_difference(shot, picture, rows, ox, oy);
        return m;
      }
      if (score <= best) continue;
      best = score, m.x = ox, m.y = oy, m.bad_x = bad.x, m.bad_y = bad.y;
      for (int c = 0; c < 3; ++c) {
        m.shot_rgb[c] = shot.at(ox + bad.x, oy + bad.y)[c];
        m.picture_rgb[c] = picture.at(bad.x, bad.y)[c];
      }
    }
  return m;
}

}  // namespace window_shot
