// Packs: any bytes as a pack (a zip, or whatever form its first bytes say), listed, named as the browser names members, read, and each
// member's name cleaned as am-render cleans it for writing. What must hold: every error is
// a DOS error number; the names listed are unique valid 8.3 names, each member's the same
// under any mask; a cleaned path stays inside its folder (no "..", no empty part, no
// drive, no control byte, no leading '/') and cleaning it again changes nothing; a member
// read whole (from a pack with a central directory) holds its stated size.
#include <map>
#include <string>
#include <vector>

#include "dosfs.h"
#include "dosfs_pack.h"
#include "fuzz_check.h"
#include "member_output_path.h"
#include "memory_file.h"

namespace {

constexpr size_t kMaxMembers = 64;               // members read, and listed by each mask
constexpr uint64_t kMaxMemberBytes = 256 * 1024;  // read of one member before it is let go
constexpr const char* kMasks[] = {"*.*", "*.ANS", "?*.A*", "A*"};

bool is_dos_error(dosfs::DosError e) {
  switch (e) {
    case dosfs::kOk:
    case dosfs::kFileNotFound:
    case dosfs::kPathNotFound:
    case dosfs::kTooManyOpenFiles:
    case dosfs::kAccessDenied:
    case dosfs::kNotEnoughMemory:
    case dosfs::kDiskReadError:
      return true;
    default:
      return false;
  }
}

void check_output_path(const std::string& member) {
  const am_render::PackOutputPath out = am_render::pack_member_output_path(member);
  const std::string& p = out.path;
  FUZZ_CHECK(p.empty() || p[0] != '/', "a cleaned path is relative");
  FUZZ_CHECK(p.size() < 2 || p[1] != ':' || !((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z'),
             "a cleaned path names no drive");
  size_t start = 0;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size()) {
      const unsigned char c = static_cast<unsigned char>(p[i]);
      FUZZ_CHECK(c >= 0x20 && c != 0x7f && c != '\\', "no control byte or '\\' in a cleaned path");
      if (c != '/') continue;
    }
    const std::string part = p.substr(start, i - start);
    FUZZ_CHECK(p.empty() || (!part.empty() && part != "." && part != ".."),
               "every part of a cleaned path is a name");
    start = i + 1;
  }
  const am_render::PackOutputPath again = am_render::pack_member_output_path(p);
  FUZZ_CHECK(again.path == p && !again.cleaned, "cleaning a cleaned path changes nothing");
}

// Lists under every mask: each member's name is the one "*.*" gave it, and unique.
void check_names(const std::string& pack) {
  std::map<uint64_t, std::string> named;
  for (const char* mask : kMasks) {
    std::map<std::string, uint64_t> seen;
    dosfs::DosError e = dosfs::pack_find(pack, mask, kMaxMembers, [&](const dosfs::PackFoundName& f) {
      const std::string name = f.name;
      FUZZ_CHECK(dosfs::is_valid_83(name), "a listed name is a valid 8.3 name");
      FUZZ_CHECK(dosfs::mask_matches(mask, f.name), "a listed name matches the mask");
      FUZZ_CHECK(seen.emplace(name, f.index).second, "no two members listed under one name");
      auto it = named.find(f.index);
      if (it == named.end())
        named.emplace(f.index, name);
      else
        FUZZ_CHECK(it->second == name, "a member has one name under every mask");
    });
    FUZZ_CHECK(is_dos_error(e), "pack_find gives a DOS error number");
  }
}

// Reads the member to its end or the bound; a whole member is its stated size.
void check_read(const std::string& pack, const dosfs::PackMember& m, bool central) {
  dosfs::PackReader r;
  dosfs::DosError e = dosfs::pack_open_member(r, pack, m.path, m.index);
  FUZZ_CHECK(is_dos_error(e), "pack_open_member gives a DOS error number");
  if (e != dosfs::kOk) return;
  std::vector<unsigned char> buf(16 * 1024);
  uint64_t total = 0;
  while (total < kMaxMemberBytes) {
    size_t got = 0;
    e = dosfs::pack_read(r, buf.data(), buf.size(), got);
    FUZZ_CHECK(is_dos_error(e), "pack_read gives a DOS error number");
    FUZZ_CHECK(got <= buf.size(), "pack_read fills no more than asked");
    if (e != dosfs::kOk) return;
    if (got == 0) {
      if (central && m.size >= 0)
        FUZZ_CHECK(total == static_cast<uint64_t>(m.size), "a whole member is its stated size");
      return;
    }
    total += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryFile file(data, size);
  const std::string pack = file.path();
  std::vector<dosfs::PackMember> members;
  dosfs::PackForm form = dosfs::PackForm::central;
  dosfs::DosError e = dosfs::pack_list(pack, kMaxMembers, [&](const dosfs::PackMember& m) {
    FUZZ_CHECK(!m.base_name.empty(), "a listed member has a base name");
    FUZZ_CHECK(members.empty() || m.index > members.back().index, "members come in the pack's order");
    members.push_back(m);
    return true;
  }, nullptr, &form);
  FUZZ_CHECK(is_dos_error(e), "pack_list gives a DOS error number");
  for (const dosfs::PackMember& m : members) check_output_path(m.path);
  check_names(pack);
  for (const dosfs::PackMember& m : members) check_read(pack, m, form == dosfs::PackForm::central);
  return 0;
}
