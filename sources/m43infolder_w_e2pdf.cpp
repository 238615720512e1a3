/*
 * Feeds the listed files to the converter one at a time on the calling thread; the pause follows
 * files of every type, so 100 files take at least 100 seconds.
 */
#include "sources/m43infolder_w_e2pdf.hpp"

#include <chrono>
#include <thread>

#include "platform/console.hpp"
#include "sources/m40office2pdf.hpp"
#include "sources/m41each_file_pathlist.hpp"

namespace m43infolder_w_e2pdf {

void convert_all_files_to_pdf(const std::string& folder_path) {
  const std::vector<std::string> file_list = m41each_file_pathlist::list_all_files(folder_path);
  for (const std::string& file_path : file_list) {
    platform::print_line("変換対象: " + file_path);
    m40office2pdf::convert_to_pdf(file_path);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

}  // namespace m43infolder_w_e2pdf
