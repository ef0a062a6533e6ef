/*
 * Reads the SAUCE record of a list of jobs and writes what it finds as text blocks, as JSON lines
 * or as one index.json. Both print_info and write_index go through read_record, which packs the
 * outcome of read_job_record into a Found, and the formatting functions work from that alone. They
 * keep one MemberRead for the whole run and lend it to one job at a time. file_json serves both:
 * given a Drawing, it adds the output name and the look, which drawn_json works out anew through
 * look_of.
 */
#include "am_render_info.h"

#include <cstdio>
#include <set>

#include "am_render_look.h"
#include "am_render_pack.h"
#include "dosfs_pack.h"
#include "dosfs_sauce.h"
#include "json_text.h"
#include "printable_name.h"
#include "safe_output.h"

namespace am_render {
namespace {

// What reading a job's record found.
struct Found {
  bool read = false;    // false: the file could not be read (`error` says why)
  bool record = false;  // a record is there
  // Means something only when `record` is true; the formatters test that before using it.
  dosfs::SauceRecord sauce;
  std::string error;
};

// The record of `job`, a member read to at most kMaxMemberBytes as the drawings read it.
Found read_record(const Job& job, dosfs::MemberRead& members) {
  Found f;
  f.read = read_job_record(job, members, f.sauce, f.record, f.error);
  return f;
}

// "19970314" as "1997-03-14".
std::string iso_date(const std::string& d) {
  // Needs at least six characters: substr throws when its start lies past the end, so callers test
  // for an empty date first.
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

// Any other value gives "", which add_line turns into no line at all.
const char* spacing_words(dosfs::SauceSpacing s) {
  return s == dosfs::SauceSpacing::eight ? "8 pixels"
         : s == dosfs::SauceSpacing::nine ? "9 pixels" : "";
}
const char* aspect_words(dosfs::SauceAspect a) {
  return a == dosfs::SauceAspect::legacy ? "legacy"
         : a == dosfs::SauceAspect::square ? "square" : "";
}

// A type with its name when it has one: "Character (1)", "7".
std::string type_text(const char* name, unsigned value) {
  // `name` may be empty but not null, since its first character is read. The result is never
  // empty, so these lines are always printed.
  return *name ? std::string(name) + " (" + std::to_string(value) + ")" : std::to_string(value);
}

void add_line(std::string& out, const char* label, const std::string& value) {
  if (!value.empty()) out += std::string("  ") + label + ": " + value + "\n";
}

// The record as a block of text under the file's name.
std::string info_text(const std::string& shown, const dosfs::SauceRecord& s) {
  std::string out = shown + "\n";
  add_line(out, "Title", s.title);
  add_line(out, "Author", s.author);
  add_line(out, "Group", s.group);
  add_line(out, "Date", s.date.empty() ? "" : iso_date(s.date));
  // The flag, not the number, decides: a known size of 0 is printed as 0, an unknown one leaves
  // the line out.
  add_line(out, "File size", s.file_size_known ? std::to_string(s.file_size) : "");
  add_line(out, "Data type", type_text(dosfs::sauce_data_type_name(s.data_type), s.data_type));
  add_line(out, "File type",
           type_text(dosfs::sauce_file_type_name(s.data_type, s.file_type), s.file_type));
  add_line(out, "Info", std::to_string(s.tinfo[0]) + " " + std::to_string(s.tinfo[1]) + " " +
                            std::to_string(s.tinfo[2]) + " " + std::to_string(s.tinfo[3]));
  add_line(out, "iCE colours", s.ice ? "yes" : "no");
  add_line(out, "Letter spacing", spacing_words(s.spacing));
  add_line(out, "Aspect ratio", aspect_words(s.aspect));
  add_line(out, "Font", s.font);
  // Written without add_line, so that a blank comment line keeps its place among the others.
  for (const std::string& c : s.comments) out += "  Comment: " + c + "\n";
  return out;
}

// For values whose absence scripts should see as null; title, author, group and font stay strings,
// "" when empty.
std::string json_or_null(const std::string& s) { return s.empty() ? "null" : json_text::quoted(s); }

// The record as a JSON object.
std::string record_json(const dosfs::SauceRecord& s) {
  using json_text::quoted;
  std::string comments;
  // An empty `comments` marks the first entry. This holds even when the first comment is blank,
  // because its quoted form still has the quote marks.
  for (const std::string& c : s.comments) comments += (comments.empty() ? "" : ",") + quoted(c);
  return "{\"title\":" + quoted(s.title) + ",\"author\":" + quoted(s.author) +
         ",\"group\":" + quoted(s.group) +
         ",\"date\":" + json_or_null(s.date.empty() ? "" : iso_date(s.date)) +
         ",\"file_size\":" + (s.file_size_known ? std::to_string(s.file_size) : "null") +
         ",\"data_type\":" + std::to_string(s.data_type) +
         ",\"data_type_name\":" + json_or_null(dosfs::sauce_data_type_name(s.data_type)) +
         ",\"file_type\":" + std::to_string(s.file_type) + ",\"file_type_name\":" +
         json_or_null(dosfs::sauce_file_type_name(s.data_type, s.file_type)) +
         ",\"tinfo\":[" + std::to_string(s.tinfo[0]) + "," + std::to_string(s.tinfo[1]) + "," +
         std::to_string(s.tinfo[2]) + "," + std::to_string(s.tinfo[3]) + "]" +
         ",\"flags\":" + std::to_string(s.flags) + ",\"ice\":" + (s.ice ? "true" : "false") +
         ",\"letter_spacing\":" +
         (s.spacing == dosfs::SauceSpacing::eight  ? "8"
          : s.spacing == dosfs::SauceSpacing::nine ? "9" : "null") +
         ",\"aspect_ratio\":" + json_or_null(aspect_words(s.aspect)) +
         ",\"font\":" + quoted(s.font) + ",\"comments\":[" + comments + "]}";
}

// What a drawing in `d` applied to the file of record `f`: its iCE colours, and for a PNG
// its cells' width and aspect.
std::string drawn_json(const Drawing& d, const Found& f) {
  // The function apply_look uses for the drawing itself, so the rules are not repeated here.
  // Without a record it gets null, and the look then rests on the options alone.
  const Look l = look_of(d.look, d.output, f.record ? &f.sauce : nullptr);
  std::string out = std::string("{\"ice\":") + (l.bright_backgrounds ? "true" : "false");
  if (d.output == Output::png)
    out += ",\"font_width\":" + std::to_string(l.font_width) + ",\"aspect\":" +
           (l.dos_aspect ? "\"dos\"" : "\"square\"");
  return out + "}";
}

// One file's JSON object; `output` and what was drawn too when `d` is not null.
std::string file_json(const Job& job, const Found& f, const Drawing* d) {
  // "sauce" is null both for a file without a record and for one that could not be read; only the
  // message on standard error tells them apart.
  std::string out = "{\"file\":" + json_text::quoted(job.shown);
  if (d) out += ",\"output\":" + json_text::quoted(job.in_dir);
  out += ",\"sauce\":" + (f.record ? record_json(f.sauce) : "null");
  if (d) out += ",\"drawn\":" + drawn_json(*d, f);
  return out + "}";
}

}  // namespace

bool read_job_record(const Job& job, dosfs::MemberRead& members, dosfs::SauceRecord& record,
                     bool& found, std::string& error) {
  found = false;
  members.max_bytes = kMaxMemberBytes;
  // read_failure_text may take its words from the last pack fault, so one left by an earlier job
  // must not be there to explain this one.
  dosfs::pack_fault_clear();
  dosfs::TextReader r;
  if (!open_source(Source{job.input, job.member_index, &members}, job.shown, r, error))
    return false;
  const dosfs::DosError e = dosfs::sauce_read(r, record, found);
  if (e == dosfs::kOk) return true;
  error = "cannot read " + job.shown + ": " + read_failure_text(job.input, e);
  return false;
}

std::vector<Job> plan_info_jobs(const Options& o, const std::string& stdin_copy,
                                PlanMessages& messages) {
  // `taken` is shared by the packs because plan_pack_jobs asks for it; the plain jobs below claim
  // no name, as nothing is written for them.
  std::vector<Job> jobs;
  std::set<std::string> taken;
  Options as_dir = o;
  as_dir.to_dir = true;  // a pack's members are listed as the collection form lists them
  for (const std::string& file : o.files) {
    // Only a named FILE is tried as a pack; "-" always becomes a single job that reads
    // `stdin_copy`.
    if (file != "-" && dosfs::pack_kind(file) != dosfs::PackKind::none) {
      PlanMessages pack;  // the notes on output names mean nothing here
      plan_pack_jobs(file, as_dir, taken, jobs, pack);
      messages.failures.insert(messages.failures.end(), pack.failures.begin(),
                               pack.failures.end());
      continue;
    }
    Job job;
    // The copy's path is only for reading: messages and JSON show "-".
    job.input = file == "-" ? stdin_copy : file;
    job.shown = file == "-" ? "-" : printable_name(file);
    jobs.push_back(job);
  }
  return jobs;
}

// The status comes from two counts: of three jobs with one unreadable it is kSomeFailed, with
// three unreadable kNothingDone, as it is for an empty list. A file without a record counts as
// read.
int print_info(const std::vector<Job>& jobs, bool json) {
  dosfs::MemberRead members;
  size_t read = 0, failed = 0;
  for (const Job& job : jobs) {
    const Found f = read_record(job, members);
    if (!f.read) {
      // Standard output is buffered: flushing it first keeps the message in job order when both
      // streams go to the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "am-render: %s\n", f.error.c_str());
      ++failed;
      continue;
    }
    std::string out = json ? file_json(job, f, nullptr) + "\n"
                      : f.record ? info_text(job.shown, f.sauce)
                                 : job.shown + ": no SAUCE record\n";
    // `read` counts only what was printed, so the blank line separates blocks and never comes
    // first, even when the first jobs failed.
    if (!json && read > 0) out = "\n" + out;
    std::fputs(out.c_str(), stdout);
    ++read;
  }
  // The fputs results above go unchecked: the flush brings out what is still buffered, and ferror
  // remembers any earlier failure. This outranks the counts.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "am-render: cannot write the records to standard output\n");
    return kNothingDone;
  }
  if (read == 0) return kNothingDone;
  return failed > 0 ? kSomeFailed : kAllDone;
}

bool write_index(const std::vector<Job>& jobs, const Drawing& d, const std::string& out_dir,
                 std::string& error) {
  std::string text = "[\n";
  dosfs::MemberRead members;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const Found f = read_record(jobs[i], members);
    // An unreadable record does not stop the index or make it fail: the job keeps its entry, with
    // a null "sauce".
    if (!f.read) std::fprintf(stderr, "am-render: %s\n", f.error.c_str());
    // Every job adds an entry, so the index alone places the commas: with two jobs, one after the
    // first and none after the second. No jobs leave a valid empty array.
    text += "  " + file_json(jobs[i], f, &d) + (i + 1 < jobs.size() ? ",\n" : "\n");
  }
  text += "]\n";
  return safe_output::write_file_under(
      out_dir, "index.json",
      [&](FILE* out, std::string& why) {
        // A short count means that part of the text was not taken, so anything but the full size
        // is a failure.
        if (std::fwrite(text.data(), 1, text.size(), out) == text.size()) return true;
        why = "cannot write index.json";
        return false;
      },
      error);
}

}  // namespace am_render
