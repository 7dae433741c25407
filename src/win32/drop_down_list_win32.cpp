/*
 * Keeps no copy of the list: the combo box holds items and selection, and each call asks or
 * changes it by a message.
 */
#include "win32/drop_down_list_win32.h"

#include <vector>

#include "win32/text_win32.h"

namespace tamrik::win32 {

int ComboBoxList::Count() const { return static_cast<int>(::SendMessageW(combo_, CB_GETCOUNT, 0, 0)); }

std::string ComboBoxList::Item(int index) const {
  // The length leaves out the terminating null, hence the extra element below.
  const LRESULT len = ::SendMessageW(combo_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len == CB_ERR) return {};
  std::vector<wchar_t> buf(static_cast<std::size_t>(len) + 1, L'\0');
  ::SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
  return Narrow(buf.data());
}

int ComboBoxList::Selected() const { return static_cast<int>(::SendMessageW(combo_, CB_GETCURSEL, 0, 0)); }

// An index out of range, such as 3 in a list of three, becomes -1, which clears the selection.
void ComboBoxList::Select(int index) {
  ::SendMessageW(combo_, CB_SETCURSEL, index >= 0 && index < Count() ? static_cast<WPARAM>(index) : WPARAM(-1), 0);
}

void ComboBoxList::Clear() { ::SendMessageW(combo_, CB_RESETCONTENT, 0, 0); }

void ComboBoxList::Add(std::string_view text) {
  ::SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
  // With nothing selected, as after Clear, the added text leads to item 0 being selected;
  // otherwise the selection stays.
  if (Selected() < 0) Select(0);
}

}  // namespace tamrik::win32
