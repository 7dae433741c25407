// Move-only owners of Win32 handles. A kind of handle is a small traits type that says what
// it wraps, which value means "none" (null for most, INVALID_HANDLE_VALUE for what CreateFileW
// opens) and how it is released, so an owner is tested with `!h` whatever the kind, and a
// failed open is held as an empty owner as it comes. A copyable wrapper would release twice;
// these can only be moved.
#pragma once

#include <windows.h>

#include <utility>

namespace tamrik::win32 {

// Traits: `using Type`, `static Type Invalid()`, and `Close(Type)`. Close may read state of
// the traits object (a release function found at run time), which the owner keeps.
template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type h, Traits traits = {}) : h_(h), traits_(std::move(traits)) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()), traits_(std::move(o.traits_)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      reset(o.release());
      traits_ = std::move(o.traits_);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Type get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  Type release() { return std::exchange(h_, Traits::Invalid()); }
  void reset(Type h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) traits_.Close(h_);
    h_ = h;
  }

 private:
  Type h_ = Traits::Invalid();
  [[no_unique_address]] Traits traits_;
};

namespace handle_kinds {

// A handle whose "none" is null and which closes by `Release`.
template <typename T, auto Release>
struct NullIsNone {
  using Type = T;
  static constexpr T Invalid() { return T{}; }
  static void Close(T h) { Release(h); }
};

inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }
inline void DeleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyWindowHandle(HWND h) { ::DestroyWindow(h); }
inline void DestroyIconHandle(HICON h) { ::DestroyIcon(h); }
inline void CloseRegistryKey(HKEY key) { ::RegCloseKey(key); }
inline void FreeLibraryOf(HMODULE module) { ::FreeLibrary(module); }
inline void DeleteMemoryDc(HDC dc) { ::DeleteDC(dc); }

// What CreateFileW opens (files, folders, devices): INVALID_HANDLE_VALUE when it fails.
struct File {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};

// A device's registry key from SetupDiOpenDevRegKey: INVALID_HANDLE_VALUE when it fails.
struct DeviceKey {
  using Type = HKEY;
  static Type Invalid() { return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE); }
  static void Close(HKEY key) { ::RegCloseKey(key); }
};

// A SetupAPI device information set (HDEVINFO): INVALID_HANDLE_VALUE when none was made. Its
// release function comes from setupapi.dll, loaded at run time so that the executable does
// not import it.
struct DeviceInfoSet {
  using Type = void*;  // HDEVINFO, without <setupapi.h> for every binding
  using Destroy = BOOL(WINAPI*)(Type);
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  void Close(Type set) const { destroy(set); }
  Destroy destroy = nullptr;
};

}  // namespace handle_kinds

// Kernel objects whose "none" is null: threads, processes, jobs, pipes, mappings, ports.
using UniqueKernelHandle = UniqueHandle<handle_kinds::NullIsNone<HANDLE, handle_kinds::CloseKernelHandle>>;
using UniqueFile = UniqueHandle<handle_kinds::File>;
using UniqueWindow = UniqueHandle<handle_kinds::NullIsNone<HWND, handle_kinds::DestroyWindowHandle>>;
using UniqueIcon = UniqueHandle<handle_kinds::NullIsNone<HICON, handle_kinds::DestroyIconHandle>>;
using UniqueKey = UniqueHandle<handle_kinds::NullIsNone<HKEY, handle_kinds::CloseRegistryKey>>;
using UniqueDeviceKey = UniqueHandle<handle_kinds::DeviceKey>;
using UniqueModule = UniqueHandle<handle_kinds::NullIsNone<HMODULE, handle_kinds::FreeLibraryOf>>;
using UniqueDeviceInfoSet = UniqueHandle<handle_kinds::DeviceInfoSet>;
// A memory device context (CreateCompatibleDC); a window's own is WindowDc (gdi_win32.h).
using UniqueMemoryDc = UniqueHandle<handle_kinds::NullIsNone<HDC, handle_kinds::DeleteMemoryDc>>;
template <typename T>
using UniqueGdi = UniqueHandle<handle_kinds::NullIsNone<T, handle_kinds::DeleteGdiObject>>;
using UniqueFont = UniqueGdi<HFONT>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueBrush = UniqueGdi<HBRUSH>;

}  // namespace tamrik::win32
