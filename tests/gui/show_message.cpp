// Shows the message window with the text given as the first argument and prints
// the answer, so that a test can drive the window as a user would.
#include <cstdio>

#include "driver/m06finish_message.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const driver::Answer answer = m06finish_message::main(argv[1]);
  std::printf("answer: %s\n", answer == driver::Answer::Continue ? "continue"
                              : answer == driver::Answer::Quit   ? "quit"
                                                                 : "none");
  return 0;
}
