// The least a curses program does before the user sees something: start the
// library on the terminal, draw one row, refresh, end. bench/run times its
// start-up beside the program's, in the same run and the same way.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  mvaddstr(0, 0, "Minimal curses program");
  refresh();
  endwin();
  return 0;
}
