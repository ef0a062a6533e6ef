// The key strings of this machine's terminfo entries (F1-F12, Home, End, PgUp, PgDn, Ins,
// Del, the arrows) through the key decoder: how many give their PC scan code with the
// entry's own table beside the built-in one, and how many the built-in table alone gets
// right. Over a list of common terminals and over every entry installed; then the time to
// decode them.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "key_decoder.h"
#include "terminal_capability.h"

using namespace console;

namespace {

const char* const kCommon[] = {
    "xterm", "xterm-256color", "xterm-direct", "xterm-mono", "screen", "screen-256color",
    "tmux", "tmux-256color", "linux", "vt100", "vt220", "ansi", "cons25", "sun", "rxvt",
    "rxvt-unicode-256color", "putty", "putty-256color", "konsole", "gnome-256color",
    "vte-256color", "kitty", "alacritty", "st-256color", "foot", "wezterm", "cygwin",
    "pcansi", "Eterm", "mlterm", "interix", "scoansi",
};

struct Entry {
  std::string name;
  TerminalKeyTable keys;
};

// True when `bytes` alone decode to exactly the extended key `scan`.
bool decodes_to(const std::string& bytes, uint8_t scan, const TerminalKeyTable& table) {
  KeyDecoder d(kDefaultEscapeTimeoutUs, table);
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
  d.tick(kMaxEscapeTimeoutUs);
  KeyEvent k, extra;
  return d.next(k) && !d.next(extra) && k.ascii == 0 && k.scan == scan;
}

struct Tally {
  int entries = 0, strings = 0, with_entry = 0, built_in = 0, control_bytes = 0;
};

Tally tally(const std::vector<Entry>& entries) {
  Tally t;
  for (const Entry& e : entries) {
    ++t.entries;
    for (const TerminalKeyString& k : e.keys) {
      ++t.strings;
      if (k.bytes.size() < 2 || k.bytes[0] != '\x1b') ++t.control_bytes;
      if (decodes_to(k.bytes, k.scan, e.keys)) ++t.with_entry;
      if (decodes_to(k.bytes, k.scan, {})) ++t.built_in;
    }
  }
  return t;
}

std::vector<Entry> load(const std::vector<std::string>& names) {
  std::vector<Entry> out;
  for (const std::string& n : names) {
    TerminalCaps c = terminal_caps_for(n.c_str(), nullptr);
    if (c.known) out.push_back({n, c.keys});
  }
  return out;
}

// Every entry name in the usual terminfo folders (one folder per first letter).
std::vector<std::string> installed_names() {
  std::set<std::string> names;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR* top = opendir(root);
    if (!top) continue;
    while (dirent* letter = readdir(top)) {
      if (letter->d_name[0] == '.') continue;
      const std::string sub = std::string(root) + "/" + letter->d_name;
      if (DIR* d = opendir(sub.c_str())) {
        while (dirent* f = readdir(d))
          if (f->d_name[0] != '.') names.insert(f->d_name);
        closedir(d);
      }
    }
    closedir(top);
  }
  return {names.begin(), names.end()};
}

void report(const char* what, const Tally& t) {
  auto pct = [](int a, int b) { return b ? 100.0 * a / b : 0.0; };
  std::printf("%-22s %5d entries %6d key strings: %6d decoded (%.1f%%) with the entry's table, "
              "%6d (%.1f%%) by the built-in table alone; %d are one byte or no ESC sequence\n",
              what, t.entries, t.strings, t.with_entry, pct(t.with_entry, t.strings), t.built_in,
              pct(t.built_in, t.strings), t.control_bytes);
}

const std::vector<Entry>& common_entries() {
  static const std::vector<Entry> e = load({std::begin(kCommon), std::end(kCommon)});
  return e;
}

void BM_TerminfoKeys(benchmark::State& state) {
  static const bool printed = [] {
    report("common terminals", tally(common_entries()));
    report("every installed entry", tally(load(installed_names())));
    return true;
  }();
  (void)printed;
  const std::vector<Entry>& entries = common_entries();
  int64_t strings = 0;
  for (auto _ : state) {
    for (const Entry& e : entries)
      for (const TerminalKeyString& k : e.keys) benchmark::DoNotOptimize(decodes_to(k.bytes, k.scan, e.keys));
  }
  for (const Entry& e : entries) strings += static_cast<int64_t>(e.keys.size());
  state.SetItemsProcessed(state.iterations() * strings);
  state.SetLabel("decoder made and fed once per key string");
}
BENCHMARK(BM_TerminfoKeys);

}  // namespace
