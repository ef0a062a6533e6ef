// am-proj: the AZURE MONOLiTH membership application program. One module (am_proj.cpp):
// the command loop and its screens, the credits and quit screens, and the four application
// forms that write the applicant's file. The screens and forms keep the program's own names.
#pragma once

#include "dosfs.h"

namespace am_proj {

// The entry: clears the screen once, then main screen, prompt and command, over and over.
// Never returns: the program ends in quit() or where a screen file is missing.
[[noreturn]] void command_loop();

// Streams the main screen, "am-main.ans".
void begin();
// The credits screen with its two letter-by-letter handles; returns after a key.
void credits();
// The quit screen and its key prompt; after a key the program ends with exit code 1.
[[noreturn]] void quit();

// The four application forms: screen, questions, the applicant's file, the closing.
void distro();
void artist();
void courier();
void musician();

// The input-field frame at the cursor: "[", two red dots, `dotnum` grey dots, two red dots,
// "]"; the colour is white afterwards.
void brackets(int dotnum);
// The closing banner, "THANKS FOR APPLYING" in its frame, from column x of row y.
void thanks(int x, int y);
// The coder's and the artist's handles, written at the cursor letter by letter.
void coder_signature();
void artist_signature();

// Copies the screen file `name` (current directory) to standard output unchanged up to its
// first Ctrl-Z. A file that cannot be opened ends the program with exit code 1.
void show_screen(const char* name);
// The copying of show_screen, from the opened file `fp` to its end or first Ctrl-Z; a read
// error stops it and stays in `fp` (am-render draws a file the same way).
void stream_screen(dosfs::TextReader& fp);

}  // namespace am_proj
