// The am-proj program: opens the console, then hands over to the command loop.
#include "am-proj.h"
#include "conio.h"

int main() {
  console::console_open();
  am_proj::main();
}
