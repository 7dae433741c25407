// A text shown in the system's viewer for text files: written as UTF-8 to a file in the
// temporary folder, then opened through the shell, as a double click on a .txt file opens it;
// where the system has no program for .txt files, in Notepad, or else the shell's "Open with"
// dialog lets the user choose one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace tamrik::win32 {

// The ways to open a text file, tried in this order until one has worked.
struct TextOpeners {
  std::function<bool(const std::wstring&)> shell;      // the shell's "open" verb (ShellExecuteW)
  std::function<bool(const std::wstring&)> notepad;    // notepad.exe with the file
  std::function<bool(const std::wstring&)> open_with;  // the shell's "Open with" dialog
};
TextOpeners SystemTextOpeners();

// Opens the file by the first of the openers that works; false when none did.
bool OpenTextFile(const std::wstring& path, const TextOpeners& openers = SystemTextOpeners());

// Writes the text to name (a file name) in the temporary folder, with the byte order mark by
// which Notepad before Windows 10 knows UTF-8, and opens it. Returns the file's path, empty
// when it could not be written (then nothing is opened).
std::wstring ShowInTextViewer(std::string_view text, std::wstring_view name,
                              const std::function<void(const std::wstring&)>& open = [](const std::wstring& path) {
                                OpenTextFile(path);
                              });

}  // namespace tamrik::win32
