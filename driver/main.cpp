// The program: one run with the two Tk windows; an error that no stage handles is
// reported on standard error and gives exit status 1.
#include "driver/Tolvaro.hpp"
#include "driver/m05select_folder.hpp"
#include "driver/m06finish_message.hpp"

int main() {
  const driver::Dialogs dialogs{m05select_folder::select_folder_and_file, m06finish_message::main};
  return driver::run_reporting_errors(dialogs);
}
