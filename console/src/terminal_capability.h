// Whether the terminal named by TERM can show a full screen: it must be able to address
// the cursor. Decided by terminfo where the kit was built with it, else by TERM alone.
#pragma once

#include <string>

namespace console {

// Empty when the terminal on `fd` can show a full screen; otherwise why not, as a phrase
// ("TERM is not set", "TERM=dumb cannot move the cursor"). A TERM that terminfo does not
// know counts as able: the sequences the kit sends are the common ones.
std::string full_screen_refusal(int fd);

// The line for standard error when a program needs a full-screen terminal and `why`.
std::string full_screen_needed_message(const std::string& why);

}  // namespace console
