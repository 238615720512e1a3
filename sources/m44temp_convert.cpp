/*
 * Replaces the working folder with a fresh copy of the input tree and converts the Office files
 * there, so the converter is handed paths in the copy, not in the input. The overlap check has to
 * come first, because remove_tree may follow once the question is answered. Copying ends before
 * conversion starts, so the walk over the input meets no new PDFs.
 */
#include "sources/m44temp_convert.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/paths.hpp"
#include "platform/walk.hpp"
#include "sources/m43infolder_w_e2pdf.hpp"

namespace m44temp_convert {

std::string copy_all_folders_to_temp(const std::string& folder_path, const std::string& file_path,
                                     const sources::MessageWindow& message) {
  // A bare file name has the parent "", which normal_form turns into ".", the current directory.
  const std::string output_folder = platform::normal_form(platform::parent_path(file_path));
  platform::print_line("フォルダのパス: " + output_folder);
  const std::string temp_folder_path = platform::join(output_folder, "temp_folder");
  // A copy at the input folder or around it would be deleted, input and all, on
  // "続ける"; a copy inside it would be walked while it is being made.
  if (platform::same_or_nested(folder_path, temp_folder_path)) {
    throw std::runtime_error("暫定フォルダ" + temp_folder_path + "が入力フォルダ" + folder_path +
                             "と重なるため、処理を中断します。出力ファイルの保存先を変えてください。");
  }

  if (platform::entry_exists(temp_folder_path)) {
    const sources::Answer answer =
        message("暫定フォルダの" + temp_folder_path + "が既に存在します。\n上書きして続けてよいですか。");
    if (answer == sources::Answer::Quit) throw sources::QuitRun(1);
    if (!platform::is_directory(temp_folder_path)) {
      throw std::filesystem::filesystem_error("cannot remove the working copy", temp_folder_path,
                                              std::make_error_code(std::errc::not_a_directory));
    }
    // Files left from an earlier run would otherwise be converted along with the new copy.
    platform::remove_tree(temp_folder_path);
  }
  platform::make_dirs(temp_folder_path);

  platform::walk(folder_path, [&](const std::string& root, std::vector<std::string>&, std::vector<std::string>& files) {
    // The walk passes folder_path unchanged as its first root; below it, "in/a" for the input "in"
    // becomes "a" under the copy.
    const std::string target_dir = root == folder_path
                                       ? temp_folder_path
                                       : platform::join(temp_folder_path, platform::relative_below(root, folder_path));
    // Runs for folders without files too, so empty ones appear in the copy.
    platform::make_dirs(target_dir);
    for (const std::string& name : files) {
      platform::copy_file_with_times(platform::join(root, name), platform::join(target_dir, name));
    }
  });

  m43infolder_w_e2pdf::convert_all_files_to_pdf(temp_folder_path);
  platform::print_line("PDF変換処理が完了しました。");
  return temp_folder_path;
}

}  // namespace m44temp_convert
