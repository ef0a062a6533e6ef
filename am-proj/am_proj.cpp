// am-proj: the command loop and screens, the credits and quit screens, and the four
// application forms with the files they write.
//
// Two output channels meet on one screen and one cursor, and the program relies on their
// differences: cprintf writes in the current text attribute, "\n" moves one row down in the
// same column and "\r" goes to column 1; standard output (the screen files, the error
// messages, the gaps between the reference frames, the credits' tabs) runs through the
// console's ANSI.SYS interpreter in its own colours, where "\n" starts a new line.
//
// Nothing here is global: every buffer belongs to the function that uses it, and nothing
// survives from one command to the next.
#include "am_proj.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "conio.h"
#include "dosfs.h"

namespace am_proj {

using namespace console;

namespace {

constexpr int kExitCode = 1;          // the program's only exit code
constexpr size_t kLineBytes = 100;    // command and answer buffers: 99 characters and a NUL
constexpr size_t kMaxLineChars = kLineBytes - 1;
constexpr size_t kStreamBytes = 200;  // one read of a screen file takes at most 199 characters
constexpr int kNameChars = 5;         // characters of the name that make the file name
constexpr int kMaxAnswers = 18;       // the longest form, distro

using namespace console::colour;

constexpr char kOpenError[] = "\aError opening file.\n";
constexpr char kOpenErrorShown[] = "Error opening file.\n";
constexpr char kEnterName[] = "Make sure you enter your name.\n";
constexpr char kRenameMessage[] =
    "\a\nerror: Please rename the azurmon.app file to the first\n"
    "eight letters of your name; the program encountered trouble.";
constexpr char kFallbackFile[] = "azurmon.app";
constexpr char kTripleBar = '\xF0';  // the "identical to" sign of code page 437

// The prompt: four cprintf line feeds below row 20 keep column 33, so it stands on row 24.
constexpr int kPromptX = 33, kPromptY = 20;
constexpr char kPrompt[] = "\n\n\n\nAZuRMoN:> ";
// The key prompt of the quit screen, and the cell after it where the cursor waits.
constexpr int kKeyPromptX = 31, kKeyPromptY = 23, kKeyPromptEndX = 47;
// The closing banner of the forms, and the cell after it.
constexpr int kBannerX = 28, kBannerCells = 25;

// Ends the program because a screen file cannot be opened.
[[noreturn]] void end_unopened_screen() {
  std_puts(kOpenError);
  // When standard output is the console's screen, the message goes when the terminal is
  // put back; it is said once more after, so it stays readable. Redirected, the bytes
  // above are the message.
  console_end(kExitCode, std_output_is_screen() ? kOpenErrorShown : "");
}

// read_line(99) into a 100-byte buffer, zero-terminated.
void read_into(char (&buffer)[kLineBytes]) {
  std::string line = read_line(kMaxLineChars);
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = '\0';
}

// Writes `text` in colour `c` with cprintf.
void write_in(int c, const char* text) {
  textcolor(c);
  cprintf("%s", text);
}

// ---- The handles of the credits --------------------------------------------------------

constexpr int kKeepColour = -1;

// One letter of a handle: the colour set first (or kept), the wait, then the text.
struct SignatureStep {
  int colour;
  unsigned wait_ms;
  const char* text;
};

const SignatureStep kCoderSteps[] = {
    {kBlue, 111, "S"},        {kLightBlue, 106, "a"}, {kGreen, 97, "g"},
    {kLightGreen, 85, "e "},  {kKeepColour, 73, "K"}, {kKeepColour, 78, "o"},
    {kKeepColour, 81, "r"},   {kGreen, 79, "v"},      {kLightBlue, 99, "i"},
    {kBlue, 83, "T"},
};

const SignatureStep kArtistSteps[] = {
    {kRed, 82, "Z"}, {kLightRed, 89, "y"}, {kYellow, 91, "r"}, {kWhite, 81, "E"},
};

template <size_t N>
void play_signature(const SignatureStep (&steps)[N]) {
  for (const SignatureStep& step : steps) {
    if (step.colour != kKeepColour) textcolor(step.colour);
    delay(step.wait_ms);
    cprintf("%s", step.text);
  }
}

// A credits label in three pieces (dark, light, dark), then `dots` dark-grey dots, each
// after 60 ms.
void credit_label(int dark, int light, const char* first, const char* middle, const char* last,
                  int dots) {
  write_in(dark, first);
  write_in(light, middle);
  write_in(dark, last);
  textcolor(kDarkGrey);
  for (int i = 0; i < dots; ++i) {
    delay(60);
    cprintf(".");
  }
}

// ---- The forms -------------------------------------------------------------------------
// Every question and file line below is the original's, letter for letter, typos included:
// applicants' files are read by people used to them.

// How a table row takes its answers.
enum class Group {
  field,       // one frame, one answer
  references,  // the reference row: three frames on the row below the question
  reasons,     // the reason block: four full-width frames on consecutive rows
};

// One row of a form's table. Rows without a lead-in write their question where the
// previous answer's Enter left the cursor.
struct Question {
  int feeds;            // lead-in: cprintf "\n\r" this many times,
  int lead_row;         // then gotoxy(1, lead_row) unless 0
  const char* text;     // the question, red, at the cursor
  bool frame_below;     // cprintf "\n\r" after the question: the frame starts a row lower
  int frame_x, frame_y; // gotoxy before the frame unless 0: the frame stands there
  int dots;             // the frame's inner dots
  int x, y;             // the answer's position, the frame's first dot (groups: the first)
  const char* file_line;  // its line in the file, "%s" standing for the answer
  Group group;
};

// A row whose frame follows the question on the same row.
constexpr Question field(const char* text, int dots, int x, int y, const char* file_line) {
  return Question{0, 0, text, false, 0, 0, dots, x, y, file_line, Group::field};
}
// The same row with a lead-in.
constexpr Question lead(int feeds, int lead_row, Question q) {
  q.feeds = feeds;
  q.lead_row = lead_row;
  return q;
}
// The row with its frame one row lower (cprintf "\n\r" after the question).
constexpr Question below(Question q) {
  q.frame_below = true;
  return q;
}
// The row with its frame moved to (x, y).
constexpr Question frame_at(int x, int y, Question q) {
  q.frame_x = x;
  q.frame_y = y;
  return q;
}
// The reference row on row y: frames at columns 1, 24, 47, answers at 2, 25, 48.
constexpr Question references(int y) {
  return Question{0, 0, "Give 3 user references: ", true, 0, 0, 15, 2, y, nullptr,
                  Group::references};
}
// The reason block with its question; the four frames stand on rows y to y + 3.
constexpr Question reasons(const char* text, int y) {
  return Question{0, 0, text, false, 0, 0, 74, 2, y, nullptr, Group::reasons};
}

constexpr int kReferenceCount = 3;
constexpr int kReferenceX[kReferenceCount] = {2, 25, 48};
constexpr const char* kReferenceLines[kReferenceCount] = {
    "\n\nUser Reference 1: %s", "\nUser Reference 2: %s", "\nUser Reference 3: %s"};
constexpr int kReasonCount = 4;
constexpr char kReasonLine[] = "\n %s";
constexpr char kWhyLine[] = "\n\nWhy do you want to be in AZURE MONOLiTH? ";
constexpr char kReasonsFourLines[] =
    "\nLeave up to four lines stating why you want to be in AM: \n\r";
constexpr char kReasonsFourLine[] =  // the other forms say "line"
    "\nLeave up to four line stating why you want to be in AM: \n\r";

// Rows 2 to 6, the same in every form: alias, voicenum, address, citystate, zipcode.
const Question kCommonHead[] = {
    field("What is your handle? ", 15, 23, 16, "\nHandle: %s"),
    field("What is your voice number? ", 12, 29, 17, "\nVoice Number: %s"),
    field("What is your address? ", 24, 24, 18, "\nAddress: %s"),
    field("What is your city/state? ", 20, 27, 19, "\nCity/State: %s"),
    field("What is your zipcode? ", 8, 24, 20, "\nZip code: %s\n"),
};

// Row 1, realname: the screen leaves the cursor on row 13 (row 8 for artist), and the
// lead-in with the question's own line feeds brings it to row 15.
const Question kRealName =
    lead(1, 0, field("\nWhat is your real name? ", 15, 26, 15, "\nReal Name: %s"));
const Question kArtistRealName =
    lead(4, 0, field("\n\n\nWhat is your real name? ", 15, 26, 15, "\nReal Name: %s"));

// bbsname .. affils, amline1-4. The line-feed runs scroll the answered questions away.
const Question kDistroRows[] = {
    lead(1, 0, field("What is your BBS name? ", 25, 25, 22, "\nBBS Name: %s")),
    field("What is your BBS number? ", 12, 27, 23, "\nBBS Number: %s"),
    field("How many nodes does your BBS have? ", 6, 37, 24, "\nNumber of nodes: %s"),
    lead(10, 16, field("What BBS software do you use? ", 15, 32, 16, "\nBBS software: %s")),
    field("How many Megz does your board have online? ", 6, 45, 17,
          "\nBBS Meggage Online: %s"),  // sic, as the original wrote it
    field("Approx. how many users does your BBS have? ", 10, 45, 18,
          "\nApprox. number of users: %s"),
    field("What is the type and speed of your modem? ", 20, 44, 19, "\nModem Type: %s"),
    field("Please list your affils (if any): ", 36, 36, 20, "\nAffils: %s"),
    lead(10, 15, reasons(kReasonsFourLines, 17)),
};

// typeowork, reference1-3, amline1-4.
const Question kArtistRows[] = {
    lead(1, 0, below(field("What type of work do you do (ANSi/VGA/ETC)? ", 26, 2, 23,
                           "\nType of work: %s"))),
    lead(12, 13, references(14)),
    lead(1, 0, reasons(kReasonsFourLine, 18)),
};

// longdist, monthbill, modemtype, reference1-3, amline1-4.
const Question kCourierRows[] = {
    lead(11, 14, field("Are you willing to call long distance? ", 4, 41, 14,
                       "\nWilling to call Long Distance? %s")),
    frame_at(29, 16, below(field(
        "How much money (in LD phone calls) are you willing to spend every month? ", 10, 30, 16,
        "\nHow much willing to pay on phone bills a month: %s"))),
    field("What is the type and speed of your modem? ", 20, 44, 17, "\nType of modem: %s"),
    lead(11, 15, references(16)),
    reasons(kReasonsFourLine, 19),
};

// soundcard, typeoscwork, modsamonth, reference1-3, amline1-4.
const Question kMusicianRows[] = {
    lead(10, 16, frame_at(1, 17, field(
        "What brand of sound card(s) do you own (SOUND BLASTER/ROLAND/ETC)?", 74, 2, 17,
        "\n Sound Cards that they have: %s"))),
    field("What type of work do you do (VOCS/MODS/WAVS/ETC)? ", 10, 52, 18,
          "\nType of sound card work they do: %s"),
    field("How many (MODS/WAVS/VOCS) can you produce a month? ", 6, 53, 19,
          "\nHow many mods they can produce a month: %s"),
    lead(11, 14, references(15)),
    reasons(kReasonsFourLine, 18),
};

// One form: its screen, its first row, its own rows after the common head, the header of
// its file and the row of its closing banner.
struct Form {
  const char* screen;
  const Question* first;
  const Question* rows;
  size_t row_count;
  const char* header;
  int banner_row;
};

template <size_t N>
constexpr Form make_form(const char* screen, const Question& first, const Question (&rows)[N],
                         const char* header, int banner_row) {
  return Form{screen, &first, rows, N, header, banner_row};
}

// The distro header alone has a blank before its tabs, as the original's file did.
const Form kDistro = make_form("am-dist.ans", kRealName, kDistroRows,
                               "\n \t\tDISTRO APPLICATION\n", 23);
const Form kArtist = make_form("am-art.ans", kArtistRealName, kArtistRows,
                               "\n\t\tARTIST APPLICATION\n", 24);
const Form kCourier = make_form("am-cour.ans", kRealName, kCourierRows,
                                "\n\t\tCOURIER APPLICATION\n", 25);
const Form kMusician = make_form("am-music.ans", kRealName, kMusicianRows,
                                 "\n\t\tMUSICIAN APPLICATION\n", 25);

// The answer buffers of one run, zero-filled, in question order.
struct Answers {
  char line[kMaxAnswers][kLineBytes] = {};
  int count = 0;
};

// Goes to (x, y) and reads the next answer there.
void read_answer_at(int x, int y, Answers& answers) {
  gotoxy(x, y);
  read_into(answers.line[answers.count++]);
}

// Asks one table row and reads its answers.
void ask(const Question& q, Answers& answers) {
  for (int i = 0; i < q.feeds; ++i) cprintf("\n\r");
  if (q.lead_row) gotoxy(1, q.lead_row);
  write_in(kRed, q.text);
  if (q.frame_below) cprintf("\n\r");
  if (q.frame_x) gotoxy(q.frame_x, q.frame_y);
  switch (q.group) {
    case Group::field:
      brackets(q.dots);
      read_answer_at(q.x, q.y, answers);
      break;
    case Group::references:
      // The gaps go to standard output; the colour is not set again for the answers.
      brackets(q.dots);
      std_puts("  ");
      brackets(q.dots);
      std_puts("  ");
      brackets(q.dots);
      for (int i = 0; i < kReferenceCount; ++i) read_answer_at(kReferenceX[i], q.y, answers);
      break;
    case Group::reasons:
      // Each frame fills its row and leaves the cursor on the next, where the answer's
      // Enter leaves it too: the four frames stand on consecutive rows.
      for (int i = 0; i < kReasonCount; ++i) {
        brackets(q.dots);
        read_answer_at(q.x, q.y + i, answers);
      }
      break;
  }
}

// Appends `file_line` with its "%s" replaced by `answer`, stored as typed.
void append_line(std::string& out, const char* file_line, const char* answer) {
  const char* mark = std::strstr(file_line, "%s");
  out.append(file_line, static_cast<size_t>(mark - file_line));
  out.append(answer);
  out.append(mark + 2);
}

// The file's text, "\n" as line ends: header, every row before the reasons, the why-line
// and the four reason lines, the last without a line end.
std::string application_text(const Form& form, const Answers& answers) {
  std::string out = form.header;
  int k = 0;
  auto add_rows = [&](const Question* rows, size_t n) {
    for (size_t r = 0; r < n; ++r) {
      const Question& q = rows[r];
      if (q.group == Group::field) {
        append_line(out, q.file_line, answers.line[k++]);
      } else if (q.group == Group::references) {
        for (int i = 0; i < kReferenceCount; ++i)
          append_line(out, kReferenceLines[i], answers.line[k++]);
      }
    }
  };
  add_rows(form.first, 1);
  add_rows(kCommonHead, sizeof kCommonHead / sizeof kCommonHead[0]);
  add_rows(form.rows, form.row_count);
  out += kWhyLine;
  for (int i = 0; i < kReasonCount; ++i)
    append_line(out, kReasonLine, answers.line[answers.count - kReasonCount + i]);
  return out;
}

// True for a character that must not decide the file name: the blank of the original
// check, what DOS refuses in a name or what would name another directory here, and the
// control characters and DEL, which a listing would show as nothing or act on.
bool unsafe_in_name(unsigned char c) {
  if (c == '\0') return false;
  return c == ' ' || c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// Writes the file atomically, every "\n" stored as CR LF. A symbolic link of that name is
// replaced by the file, never written through.
dosfs::DosError write_application(const std::string& name, const std::string& text) {
  return dosfs::write_text_file(name, text, dosfs::LinkPolicy::replace);
}

// Names, creates and writes the applicant's file; true when the answers went to the
// fallback file, which the closing then asks the applicant to rename. Failures are reported at the cursor and the form goes on.
bool save_application(const Form& form, const Answers& answers) {
  const char* realname = answers.line[0];
  char filename[kLineBytes] = {};
  bool unsafe = realname[0] == '.';  // a dot first would make a hidden file
  // Five characters, not eight: a shorter name is copied with its terminator.
  for (int counter = 0; counter < kNameChars; ++counter) {
    filename[counter] = realname[counter];
    if (realname[counter] == '\0') break;
    unsafe = unsafe || unsafe_in_name(static_cast<unsigned char>(realname[counter]));
  }
  std::strcat(filename, ".app");
  std::string text = application_text(form, answers);
  if (unsafe) {
    if (write_application(kFallbackFile, text) != dosfs::kOk) std_puts(kOpenError);
    return true;
  }
  // An empty name would make ".app", a hidden file here: refused like a name DOS refuses.
  if (realname[0] == '\0' ||
      write_application(dosfs::host_text_from_cp437(filename), text) != dosfs::kOk) {
    std_puts(kOpenError);
    std_puts(kEnterName);
  }
  return false;
}

// One run of a form: screen, questions, file, closing banner, key.
void run_form(const Form& form) {
  Answers answers;
  show_screen(form.screen);
  ask(*form.first, answers);
  for (const Question& q : kCommonHead) ask(q, answers);
  for (size_t r = 0; r < form.row_count; ++r) ask(form.rows[r], answers);
  const bool to_fallback = save_application(form, answers);
  thanks(kBannerX, form.banner_row);
  write_in(kBlack, "_");
  gotoxy(kBannerX + kBannerCells, form.banner_row);
  if (to_fallback) std_puts(kRenameMessage);
  textcolor(kWhite);
  getch();
}

}  // namespace

// ---- Screens and drawing -----------------------------------------------------------------

void stream_screen(dosfs::TextReader& fp) {
  // Text mode: CRs dropped, the first Ctrl-Z ends the file; each piece goes out once, and
  // standard output turns every LF back into CR LF.
  char string1[kStreamBytes];
  size_t n;
  while ((n = dosfs::text_read_c_line(fp, string1, sizeof string1)) > 0) std_write(string1, n);
}

void show_screen(const char* name) {
  dosfs::TextReader fp;
  if (dosfs::text_open(fp, name) != dosfs::kOk) end_unopened_screen();
  stream_screen(fp);
  dosfs::text_close(fp);
}

void begin() { show_screen("am-main.ans"); }

void brackets(int dotnum) {
  write_in(kDarkGrey, "[");
  write_in(kLightRed, ".");
  write_in(kRed, ".");
  textcolor(kLightGrey);
  for (int i = 0; i < dotnum; ++i) cprintf(".");
  write_in(kRed, ".");
  write_in(kLightRed, ".");
  write_in(kDarkGrey, "]");
  textcolor(kWhite);
}

void thanks(int x, int y) {
  gotoxy(x, y);
  const char bar[2] = {kTripleBar, '\0'};
  write_in(kLightRed, "-");  // dash and equals swap colours against the quit prompt
  write_in(kRed, "=");
  write_in(kYellow, bar);
  write_in(kWhite, "THANKS FOR APPLYING");
  write_in(kYellow, bar);
  write_in(kRed, "=");
  write_in(kLightRed, "-");
}

void coder_signature() {
  play_signature(kCoderSteps);
  textcolor(kWhite);
}

void artist_signature() {
  play_signature(kArtistSteps);
}

void credits() {
  show_screen("am-cred.ans");
  cprintf("\n\r");
  std_puts("\n\n\t\t\t");  // column 25, two rows lower
  credit_label(kGreen, kLightGreen, "C", "oded b", "y", 6);
  coder_signature();
  std_puts("\n\t\t\t");
  credit_label(kRed, kLightRed, "A", "NSi b", "y", 7);  // both handles begin at column 39
  artist_signature();
  getch();
}

void quit() {
  show_screen("am-quit.ans");
  textcolor(kRed);
  cprintf("\n");
  gotoxy(kKeyPromptX, kKeyPromptY);
  const char bar[2] = {kTripleBar, '\0'};
  write_in(kRed, "-");
  write_in(kLightRed, "=");
  write_in(kYellow, bar);
  write_in(kWhite, "SlaP a KeY");
  write_in(kYellow, bar);
  write_in(kLightRed, "=");
  write_in(kRed, "-");
  write_in(kBlack, "_");
  gotoxy(kKeyPromptEndX, kKeyPromptY);
  textcolor(kWhite);
  getch();
  console_end(kExitCode, "");
}

void distro() { return run_form(kDistro); }
void artist() { return run_form(kArtist); }
void courier() { return run_form(kCourier); }
void musician() { return run_form(kMusician); }

// ---- The command loop --------------------------------------------------------------------

void command_loop() {
  set_break_handler(nullptr, kExitCode);
  clrscr();
  for (;;) {
    char command[kLineBytes] = {};
    begin();
    textbackground(kBlack);
    textcolor(kRed);
    gotoxy(kPromptX, kPromptY);
    cprintf("%s", kPrompt);
    read_into(command);
    if (dosfs::equal_ignoring_case(command, "distro")) {
      distro();
    } else if (dosfs::equal_ignoring_case(command, "artist")) {
      artist();
    } else if (dosfs::equal_ignoring_case(command, "courier")) {
      courier();
    } else if (dosfs::equal_ignoring_case(command, "musician")) {
      musician();
    } else if (dosfs::equal_ignoring_case(command, "credits")) {
      credits();
    } else if (dosfs::equal_ignoring_case(command, "quit") || input_ended()) {
      // With standard input at its end no "quit" can come: leave the same way, at once,
      // since every key wait now returns at once.
      quit();
    }
  }
}

}  // namespace am_proj
