/* The least a curses program does before the user sees something: start the
   library on the terminal, draw one row, refresh, end. bench/run builds it
   twice, as C and as C++ linked with the C++ runtime, and times the
   program's start-up against both. Valid C and C++ alike. */
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  mvaddstr(0, 0, "Minimal curses program");
  refresh();
  endwin();
  return 0;
}
