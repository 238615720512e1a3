/*
 * Shows one message and turns the way its window closes into a driver::Answer. main() owns the
 * root and the window and waits in the event loop; a click handler stores the answer before it
 * takes the window down, and main() reads it afterwards. The close box needs no handler here,
 * because the answer starts as None.
 */
#include "driver/m06finish_message.hpp"

#include "platform/console.hpp"

namespace m06finish_message {

namespace {

// The look that both buttons share but for their colour.
tk::Options button_options(const std::string& text, const std::string& background, const std::string& command) {
  return {{"-text", text},       {"-font", "Arial 16"}, {"-bg", background},  {"-fg", "white"},
          {"-command", command}, {"-relief", "raised"}, {"-borderwidth", "3"}};
}

}  // namespace

FileSelectorApp::FileSelectorApp(tk::Root& root, const std::string& message) : root(root) {
  const tk::Widget main = tk::Widget::main_window(root);
  root.call({"wm", "title", ".", "Trevaniq"});
  root.call({"wm", "geometry", ".", "800x200"});

  status_label = tk::Widget(main, "label", "status_label", {{"-text", message}, {"-font", "Arial 12"}});
  status_label.pack({{"-pady", "20"}});

  const tk::Widget button_frame(main, "frame", "button_frame", {});
  button_frame.pack({{"-pady", "20"}});

  // The buttons below refer to these commands by name, so the strings must match. The lambdas keep
  // this object's address, which main() holds in place until the loop has ended.
  root.create_command("on_continue_button_click", [this] { on_continue_button_click(); });
  root.create_command("on_quit_button_click", [this] { on_quit_button_click(); });
  continue_button = tk::Widget(button_frame, "button", "continue_button",
                               button_options("     続ける     ", "#4CAF50", "on_continue_button_click"));
  continue_button.pack({{"-side", "left"}, {"-padx", "20"}});
  quit_button = tk::Widget(button_frame, "button", "quit_button",
                           button_options("     終了     ", "#F44336", "on_quit_button_click"));
  quit_button.pack({{"-side", "left"}, {"-padx", "20"}});
}

void FileSelectorApp::on_continue_button_click() {
  platform::print_line("続けるボタンが押されました。プログラムを継続します。");
  pressed_button = driver::Answer::Continue;
  root.quit();
  root.destroy();
}

void FileSelectorApp::on_quit_button_click() {
  platform::print_line("終了ボタンが押されました。プログラムを終了します。");
  // Quitting is only recorded here, and the caller decides what follows: run_steps() returns 1
  // when bad PDFs were listed, but 0 once the output is saved.
  pressed_button = driver::Answer::Quit;
  root.quit();
  root.destroy();
}

driver::Answer main(const std::string& message) {
  tk::Root root;
  // Declared after the root, so it is destroyed before the root that it refers to.
  FileSelectorApp app(root, message);
  root.mainloop();
  return app.pressed_button;
}

}  // namespace m06finish_message
