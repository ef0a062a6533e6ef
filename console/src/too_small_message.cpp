#include "too_small_message.h"

#include <algorithm>
#include <cstdio>

#include "viewport.h"

namespace console {
namespace {

using Lines = std::vector<std::string>;

// `text` wrapped at its blanks into lines of at most `cols`; a word longer than that is
// broken only when `break_words`. Empty when it cannot be wrapped so.
Lines wrap_words(const std::string& text, int cols, bool break_words) {
  Lines lines;
  size_t i = 0;
  const size_t width = static_cast<size_t>(cols);
  while (i < text.size()) {
    size_t take = std::min(width, text.size() - i);
    if (i + take < text.size()) {
      const size_t blank = text.rfind(' ', i + take);
      if (blank != std::string::npos && blank > i) take = blank - i;
      else if (!break_words) return {};
    }
    lines.push_back(text.substr(i, take));
    i += take;
    while (i < text.size() && text[i] == ' ') ++i;
  }
  return lines;
}

// `paragraphs` wrapped one after the other; empty unless they fit `rows`.
Lines fit(const Lines& paragraphs, int cols, int rows, bool break_words) {
  Lines all;
  for (const std::string& p : paragraphs) {
    Lines part = wrap_words(p, cols, break_words);
    if (part.empty()) return {};
    all.insert(all.end(), part.begin(), part.end());
  }
  if (static_cast<int>(all.size()) > rows) return {};
  return all;
}

}  // namespace

std::vector<std::string> too_small_lines(int cols, int rows) {
  char need[32], have[32];
  std::snprintf(need, sizeof need, "need %dx%d", kMinViewCols, kMinViewRows);
  std::snprintf(have, sizeof have, "have %dx%d", cols, rows);
  const std::string sizes = std::string(need) + ", " + have;
  const std::string whole = "Terminal too small: " + sizes;
  if (static_cast<int>(whole.size()) <= cols) return {whole};
  // Then over several lines, the break first after "small:", where the sentence pauses;
  // then shorter, down to the size needed alone.
  const Lines forms[] = {{"Terminal too small:", sizes}, {sizes}, {need}};
  for (const Lines& form : forms) {
    Lines lines = fit(form, cols, rows, false);
    if (!lines.empty()) return lines;
  }
  char bare[16];
  std::snprintf(bare, sizeof bare, "%dx%d", kMinViewCols, kMinViewRows);
  Lines lines = fit({bare}, cols, rows, true);
  return lines.empty() ? Lines{"!"} : lines;
}

}  // namespace console
