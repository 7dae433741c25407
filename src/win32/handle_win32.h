// Move-only owners of Win32 handles, parameterised by their release function.
// A copyable wrapper would release twice; these can only be moved.
#pragma once

#include <windows.h>

#include <utility>

namespace tamrik::win32 {

template <typename T, auto Release, T Invalid = T{}>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Invalid)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, Invalid);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  T get() const { return h_; }
  explicit operator bool() const { return h_ != Invalid; }
  T release() { return std::exchange(h_, Invalid); }
  void reset(T h = Invalid) {
    if (h_ != Invalid) Release(h_);
    h_ = h;
  }

 private:
  T h_ = Invalid;
};

namespace detail {
inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }
inline void DeleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyWindowHandle(HWND h) { ::DestroyWindow(h); }
inline void DestroyIconHandle(HICON h) { ::DestroyIcon(h); }
}  // namespace detail

using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernelHandle>;  // null means none
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
using UniqueIcon = UniqueHandle<HICON, detail::DestroyIconHandle>;
template <typename T>
using UniqueGdi = UniqueHandle<T, detail::DeleteGdiObject>;
using UniqueFont = UniqueGdi<HFONT>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueBrush = UniqueGdi<HBRUSH>;

}  // namespace tamrik::win32
