# The two Tk dialogs with their small Tk layer, and the program itself.
pkg_check_modules(TK REQUIRED IMPORTED_TARGET tk)

add_library(tolvaro_dialogs STATIC
  m05select_folder.cpp
  m06finish_message.cpp
  tk/root.cpp
  tk/widgets.cpp
  tk/tcl_text.cpp
  tk/icon.cpp
  tk/ico.cpp
)
target_include_directories(tolvaro_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tolvaro_dialogs PUBLIC tolvaro_dialog_seam tolvaro_platform PRIVATE PkgConfig::TK)

# The program looks for its icon in the current working directory; scripts/start
# runs it from this folder, so the icon is placed beside it.
set(tolvaro_icon ${CMAKE_CURRENT_BINARY_DIR}/smallicon.ico)
add_custom_command(OUTPUT ${tolvaro_icon}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/resources/smallicon.ico ${tolvaro_icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/smallicon.ico
  COMMENT "Placing the window icon beside the program")
add_custom_target(tolvaro_icon ALL DEPENDS ${tolvaro_icon})

add_executable(Tolvaro main.cpp)
target_link_libraries(Tolvaro PRIVATE tolvaro_dialogs tolvaro_run)
add_dependencies(Tolvaro tolvaro_icon)
