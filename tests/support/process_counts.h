// Threads and handles of a process, for tests that must leave none behind. Wine's
// GetProcessHandleCount reports 0; the system handle table (class 16) is accurate.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace tamrik::testing {

// Both counters list the whole system's threads or handles and keep those owned by pid. Either
// returns -1 when its listing fails, so a test comparing two counts should first rule out -1, as
// two failures compare equal.
inline int ThreadCount(DWORD pid) {
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  // Thread32First fails unless dwSize is set, and the count would then be 0.
  entry.dwSize = sizeof entry;
  int n = 0;
  for (BOOL ok = ::Thread32First(snap, &entry); ok; ok = ::Thread32Next(snap, &entry))
    n += entry.th32OwnerProcessID == pid ? 1 : 0;
  ::CloseHandle(snap);
  return n;
}

inline int HandleCount(DWORD pid) {
  struct Entry {
    ULONG owner_pid;
    UCHAR type;
    UCHAR flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  std::vector<unsigned char> buffer(1 << 20);
  ULONG needed = 0;
  // Any nonzero status doubles the buffer and retries, from 1 MiB up to a last try at 128 MiB.
  while (query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != 0) {
    if (buffer.size() > (64u << 20)) return -1;
    buffer.resize(buffer.size() * 2);
  }
  const ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
  // The entries hold pointers, so they start at pointer alignment: 8 bytes in on 64-bit, past the
  // 4-byte count and its padding.
  const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
  int n = 0;
  for (ULONG i = 0; i < count; ++i) n += entries[i].owner_pid == pid ? 1 : 0;
  return n;
}

}  // namespace tamrik::testing
