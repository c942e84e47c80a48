#pragma once
// What any window's menu may do with the selection; the application's commands do it
// (AppCommands::Run), whichever window asked.

enum class SelectionCommand { CopyHex, CopyCArray, SaveAs, SelectPage, SelectAll };
