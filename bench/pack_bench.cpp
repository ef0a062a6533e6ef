// Listing a pack at scale beside a folder: 100,000 members, 5,000 of them matching *.ANS
// (half under long names listed by aliases), the listing stopped at the 5,000th match as
// the browser stops. The pack and the folder hold the same names in the same order, made
// here in /tmp and removed at exit. Printed: time per listing and the most heap (malloc,
// so libarchive's own buffers count) held at once during it. Beside them, for the record,
// the same pack cut short (read by its local headers) and listed by libarchive's own
// seeking reader. And each other pack form (tar under four filters, 7z, ISO 9660, cab, RAR,
// LHA) beside a zip, 300 members each, listed and read through.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "bench_names.h"
#include "dosfs.h"
#include "dosfs_alias.h"
#include "dosfs_pack.h"
#include "headless_backend.h"
#include "heap_gauge.h"
#include "viewer.h"
#include "zip_maker.h"

namespace {

using bench_names::for_each_name;
constexpr int kMembers = bench_names::kNames;
constexpr size_t kMaxListed = 5000;  // the browser's list
constexpr char kMask[] = "*.ANS";
constexpr char kPiece[] = "\x1b[1;33mpiece\r\n";

// The folder and the packs of the same names, made once and removed at exit. `pack` is
// written by libarchive, which puts every member's sizes after its data, so passing a
// member over by its local header means decompressing it; `cut_pack` is that pack without
// its central directory, as a download cut short holds it; `sized_pack` is written by
// python3's zipfile, as common zip tools write, with the sizes in each local header
// (empty without python3).
struct BenchFiles {
  std::string root, folder, pack, cut_pack, sized_pack;
  bool ok = false;
  BenchFiles() {
    char tmpl[] = "/tmp/pack_bench.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    root = tmpl;
    folder = root + "/art";
    pack = root + "/art.zip";
    if (mkdir(folder.c_str(), 0755) != 0) return;
    zip_maker::ZipMaker zip(pack);
    int count = 0;
    for_each_name([&](const char* name) {
      ++count;
      zip.add(std::string("art/") + name, kPiece);
      int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) {
        ssize_t w = write(fd, kPiece, sizeof kPiece - 1);
        (void)w;
        close(fd);
      }
    });
    ok = zip.close() && count == kMembers;
    if (ok) sized_pack = write_sized_pack();
    if (ok) cut_pack = write_cut_pack();
  }

  // The pack up to its central directory (the first central header's signature).
  std::string write_cut_pack() const {
    std::ifstream in(pack, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t directory = bytes.find("PK\x01\x02");
    if (directory == std::string::npos) return "";
    const std::string path = root + "/cut.zip";
    std::ofstream(path, std::ios::binary) << bytes.substr(0, directory);
    return path;
  }

  // The same names, in the same order, deflated by python3's zipfile; empty on failure.
  std::string write_sized_pack() const {
    const std::string names = root + "/names.txt", path = root + "/sized.zip";
    FILE* f = fopen(names.c_str(), "w");
    if (f == nullptr) return "";
    for_each_name([&](const char* name) { fprintf(f, "art/%s\n", name); });
    if (fclose(f) != 0) return "";
    const std::string cmd =
        "python3 -c 'import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[2], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
        "  for n in open(sys.argv[1]).read().splitlines(): z.writestr(n, sys.argv[3])' " +
        names + " " + path + " '" + std::string(kPiece) + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 ? path : "";
  }
  ~BenchFiles() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

BenchFiles& bench_files() {
  static BenchFiles f;
  return f;
}

// A member's base name as the browser will list it: as it is when valid 8.3, else its
// alias; true when that matches the mask.
bool member_matches(dosfs::AliasTable& aliases, const std::string& base) {
  char alias[dosfs::kMaxName83 + 1];
  if (base.size() <= dosfs::kMaxName83 && dosfs::is_valid_83(base))
    return dosfs::mask_matches(kMask, base.c_str());
  return dosfs::alias_table_assign(aliases, base, alias) && dosfs::mask_matches(kMask, alias);
}

void report(benchmark::State& state, size_t listed, size_t most_held) {
  if (listed != kMaxListed) state.SkipWithError("wrong number of matches");
  state.counters["members"] = kMembers;
  state.counters["matches"] = static_cast<double>(listed);
  state.counters["heap_peak_bytes"] = static_cast<double>(most_held);
}

// The folder as the browser scans it: find_first and find_next to the 5,000th match.
void BM_ListFolder(benchmark::State& state) {
  if (!bench_files().ok) return state.SkipWithError("no bench files");
  size_t listed = 0, most_held = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    dosfs::DirSearch s;
    dosfs::FoundName f;
    listed = 0;
    for (dosfs::DosError r = dosfs::find_first_in(bench_files().folder, kMask, s, f);
         r == dosfs::kOk && listed < kMaxListed; r = dosfs::find_next(s, f))
      ++listed;
    dosfs::find_close(s);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
  }
  report(state, listed, most_held);
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

// The pack as the browser's scan lists it, each member's alias given as it comes,
// stopped at the 5,000th match. Arg 0: from its central directory. Arg 1: the same, after
// a first pass over every member, as the folder scan makes one to reserve the valid names
// an alias must avoid. Arg 2: the pack written by python3's zipfile. Arg 3: the pack cut
// short, by its local headers, TZ set: libarchive turns each member's DOS time into a
// time_t by mktime, and glibc's mktime stats /etc/localtime on every call unless TZ is
// set (the pack reader sets it at its first pack when it is unset).
void BM_ListPack(benchmark::State& state) {
  if (!bench_files().ok) return state.SkipWithError("no bench files");
  const int64_t arg = state.range(0);
  const bool reserve_pass = arg == 1;
  if (arg == 2 && bench_files().sized_pack.empty()) return state.SkipWithError("no python3");
  if (arg == 3 && bench_files().cut_pack.empty()) return state.SkipWithError("no cut pack");
  const std::string& pack = arg == 2   ? bench_files().sized_pack
                            : arg == 3 ? bench_files().cut_pack
                                       : bench_files().pack;
  const bool tz_set = arg == 3 && getenv("TZ") == nullptr;
  if (tz_set) setenv("TZ", ":/etc/localtime", 1);
  state.SetLabel(arg == 0   ? "central directory"
                 : arg == 1 ? "central directory, with a reserving pass"
                 : arg == 2 ? "central directory, python3's pack"
                            : "cut pack: local headers, TZ set");
  size_t listed = 0, most_held = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    dosfs::AliasTable aliases;
    if (reserve_pass) {
      dosfs::pack_list(pack, dosfs::kNoMatchLimit, [&](const dosfs::PackMember& m) {
        if (m.base_name.size() <= dosfs::kMaxName83 && dosfs::is_valid_83(m.base_name))
          dosfs::alias_table_reserve(aliases, m.base_name);
        return false;
      });
    }
    dosfs::pack_list(pack, kMaxListed, [&](const dosfs::PackMember& m) {
      return member_matches(aliases, m.base_name);
    }, &listed);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
  }
  if (tz_set) unsetenv("TZ");
  report(state, listed, most_held);
}
BENCHMARK(BM_ListPack)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same listing through libarchive's seeking zip reader, which reads the central
// directory too: for the record of why the pack services read the directory themselves.
// It loads every entry before it gives the first, so its heap grows with the pack.
void BM_ListPackLibarchiveSeeking(benchmark::State& state) {
  if (!bench_files().ok) return state.SkipWithError("no bench files");
  if (getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 1);
  size_t listed = 0, most_held = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    dosfs::AliasTable aliases;
    struct archive* a = archive_read_new();
    archive_read_support_format_zip_seekable(a);
    listed = 0;
    if (archive_read_open_filename(a, bench_files().pack.c_str(), dosfs::kPackBlockBytes) == ARCHIVE_OK) {
      struct archive_entry* e = nullptr;
      while (listed < kMaxListed && archive_read_next_header(a, &e) == ARCHIVE_OK) {
        const char* path = archive_entry_pathname(e);
        const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
        if (path != nullptr && member_matches(aliases, slash != nullptr ? slash + 1 : path)) ++listed;
      }
    }
    archive_read_free(a);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
  }
  unsetenv("TZ");
  report(state, listed, most_held);
}
BENCHMARK(BM_ListPackLibarchiveSeeking)->Unit(benchmark::kMillisecond);

// The browser's scan_files on the same names, as the viewer lists them: Arg 0 the folder,
// Arg 1 the pack (one naming pass from its central directory, stopped at the 5,000th
// match), Arg 2 the pack written by python3's zipfile, Arg 3 the pack cut short, by its
// local headers, with TZ set as the pack reader sets it when it is unset.
void BM_BrowserScan(benchmark::State& state) {
  if (!bench_files().ok) return state.SkipWithError("no bench files");
  const int64_t arg = state.range(0);
  const bool pack = arg >= 1;
  if (arg == 2 && bench_files().sized_pack.empty()) return state.SkipWithError("no python3");
  if (arg == 3 && bench_files().cut_pack.empty()) return state.SkipWithError("no cut pack");
  const bool tz_set = arg == 3 && getenv("TZ") == nullptr;
  if (tz_set) setenv("TZ", ":/etc/localtime", 1);
  state.SetLabel(arg == 0 ? "folder" : arg == 1 ? "pack" : arg == 2 ? "python3's pack" : "cut pack, TZ set");
  std::string saved;
  dosfs::get_current_directory(saved);
  dosfs::change_directory(bench_files().root);
  amview::search_pack = arg == 0 ? "" : arg == 1 ? "art.zip" : arg == 2 ? "sized.zip" : "cut.zip";
  if (!pack) dosfs::change_directory("art");
  console::console_open_headless();
  std::vector<uint8_t> list(amview::kFileListBytes);
  int16_t count = 0;
  size_t most_held = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    amview::scan_files(kMask, list.data(), count);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
    benchmark::DoNotOptimize(list.data());
  }
  amview::search_pack.clear();
  dosfs::change_directory(saved);
  if (tz_set) unsetenv("TZ");
  report(state, static_cast<size_t>(count), most_held);
}
BENCHMARK(BM_BrowserScan)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Reading one member that expands to 64 MiB of spaces through a 64 KiB buffer: the heap
// held stays that of the reader, whatever the member expands to.
void BM_ReadExpandingMember(benchmark::State& state) {
  static const std::string pack = [] {
    std::string path = bench_files().root + "/wide.zip";
    zip_maker::ZipMaker zip(path);
    zip.add("wide.ans", std::string(64u << 20, ' '));
    return zip.close() ? path : std::string();
  }();
  if (pack.empty()) return state.SkipWithError("no pack");
  std::string buf(64 * 1024, '\0');
  size_t total = 0, most_held = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    dosfs::PackReader r;
    total = 0;
    size_t got = 0;
    if (dosfs::pack_open_member(r, pack, "wide.ans") != dosfs::kOk) return state.SkipWithError("open");
    while (dosfs::pack_read(r, buf.data(), buf.size(), got) == dosfs::kOk && got > 0) total += got;
    dosfs::pack_close(r);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
  }
  if (total != (64u << 20)) state.SkipWithError("short read");
  state.counters["member_bytes"] = static_cast<double>(total);
  state.counters["heap_peak_bytes"] = static_cast<double>(most_held);
}
BENCHMARK(BM_ReadExpandingMember)->Unit(benchmark::kMillisecond);

// ---- The other pack forms: 300 members each ---------------------------------------------

constexpr int kFormMembers = 300;

struct FormPack {
  const char* label;
  const char* name;
  const char* make;  // a shell command run in the forms folder, the members under art/
};
const FormPack kFormPacks[] = {
    {"zip", "p.zip", "bsdtar --format zip -cf p.zip art"},
    {"tar.gz", "p.tar.gz", "bsdtar -czf p.tar.gz art"},
    {"tar.bz2", "p.tar.bz2", "bsdtar -cjf p.tar.bz2 art"},
    {"tar.xz", "p.tar.xz", "bsdtar -cJf p.tar.xz art"},
    {"tar.zst", "p.tar.zst", "bsdtar --zstd -cf p.tar.zst art"},
    {"7z", "p.7z", "7z a -bso0 -bsp0 p.7z art"},
    {"iso9660", "p.iso", "bsdtar --format iso9660 -cf p.iso art"},
    {"cab", "p.cab", "gcab -c p.cab art/*"},
    {"rar (stored)", "p.rar", "python3 " AM_SOURCE_DIR "/tests/support/old_packs.py rar p.rar art"},
    {"lha (-lh0-)", "p.lzh", "python3 " AM_SOURCE_DIR "/tests/support/old_packs.py lha p.lzh art"},
};

// The folder of 300 pieces (2 KiB of art each) under the bench's root, made once.
const std::string& forms_folder() {
  static const std::string folder = [] {
    if (!bench_files().ok) return std::string();
    const std::string dir = bench_files().root + "/forms";
    std::filesystem::create_directories(dir + "/art");
    std::string piece;
    while (piece.size() < 2048) piece += std::string("\x1b[1;3") + static_cast<char>('1' + piece.size() % 7) + "m#";
    for (int i = 0; i < kFormMembers; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/art/PIECE%03d.ANS", i);
      std::ofstream(dir + name, std::ios::binary) << piece;
    }
    return dir;
  }();
  return folder;
}

// Each form's pack of the 300 pieces. Arg 0: listed, as the browser and am-render's
// planning list it. Arg 1: listed, then every member read to its end in the pack's order
// through one reader, as am-render draws a pack.
void BM_PackForm(benchmark::State& state) {
  const FormPack& form = kFormPacks[state.range(0)];
  const bool read = state.range(1) == 1;
  if (forms_folder().empty()) return state.SkipWithError("no bench files");
  const std::string pack = forms_folder() + "/" + form.name;
  const std::string make = "cd " + forms_folder() + " && " + form.make + " >/dev/null 2>&1";
  if (!std::filesystem::exists(pack) && std::system(make.c_str()) != 0)
    return state.SkipWithError("its maker is not installed");
  state.SetLabel(std::string(form.label) + (read ? ", every member read" : ", listed"));
  std::vector<dosfs::PackMember> members;
  std::string buf(dosfs::kPackBlockBytes, '\0');
  size_t most_held = 0, bytes = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    members.clear();
    dosfs::pack_list(pack, dosfs::kNoMatchLimit, [&](const dosfs::PackMember& m) {
      members.push_back(m);
      return true;
    });
    bytes = 0;
    dosfs::PackReader r;
    for (const dosfs::PackMember& m : members) {
      if (!read) break;
      size_t got = 0;
      if (dosfs::pack_open_member(r, pack, m.path, m.index) != dosfs::kOk) break;
      while (dosfs::pack_read(r, buf.data(), buf.size(), got) == dosfs::kOk && got > 0) bytes += got;
    }
    dosfs::pack_close(r);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
  }
  if (members.size() != kFormMembers) state.SkipWithError("wrong number of members");
  if (read && bytes != kFormMembers * 2048u) state.SkipWithError("members not read whole");
  state.counters["members"] = static_cast<double>(members.size());
  state.counters["heap_peak_bytes"] = static_cast<double>(most_held);
}
BENCHMARK(BM_PackForm)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kFormPacks) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
