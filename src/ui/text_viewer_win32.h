// A text shown in the system's viewer for text files: written as UTF-8 to a file in the
// temporary folder, then opened through the shell, as a double click on a .txt file opens it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace tamrik::win32 {

// Opens a file as the shell's "open" verb does (ShellExecuteW).
void OpenWithShell(const std::wstring& path);

// Writes the text to name (a file name) in the temporary folder, with the byte order mark by
// which Notepad before Windows 10 knows UTF-8, and opens it. Returns the file's path, empty
// when it could not be written (then nothing is opened).
std::wstring ShowInTextViewer(std::string_view text, std::wstring_view name,
                              const std::function<void(const std::wstring&)>& open = OpenWithShell);

}  // namespace tamrik::win32
