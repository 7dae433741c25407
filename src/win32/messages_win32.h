// Private window messages of the main window. Workers hand their results to the window thread
// only through these.
//
// Every message is listed here, once, by its id. What its lParam carries is declared once
// too, as the message's own MessagePayload<Id>, by the binding that posts it, where the payload's
// type is visible (a feature's types stay in the feature's folder: this folder includes
// nothing above it). Post, Take and MessageRoutes::Route read that declaration, so posting or
// taking another type than the one declared does not build, and neither does a message whose
// declaration is not in sight.
#pragma once

#include <windows.h>

#include <array>
#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

namespace tamrik::win32 {

enum PrivateMessage : UINT {
  // A drop-down list's selection made by the user, handled after the current message.
  // wParam: the control id. Carries nothing (ui/main_window_win32.h).
  kSelectionChanged = WM_APP + 1,
  // How far a hidden avrdude run has come. wParam: the run id. Carries a FlashProgress
  // packed into lParam (flash/avrdude_launcher_win32.h).
  kFlashProgress,
  // A hidden avrdude run has ended (avrdude exited, its error stream drained), or its reader
  // failed. wParam: the run id. Carries an AvrdudeExit (flash/avrdude_launcher_win32.h).
  kFlashEnded,
  // A hidden run's avrdude found nothing answering its first attempt. wParam: the run id.
  // Carries its output so far, UTF-8 (flash/avrdude_launcher_win32.h).
  kFlashNoAnswer,
  // The HEX file read for a run's check. wParam: the read id. Carries its bytes, or nothing
  // when it cannot be read (flash/hex_file_reader_win32.h).
  kHexRead,
  // The folder watch; wParam: the watch id (watch/folder_watcher_win32.h).
  // The watch is in place. Carries what the worker saw of the HEX file (HexFileSeen).
  kWatchArmed,
  // A batch of folder change records. Carries a FolderBatch.
  kFolderBatch,
  // The folder is not watched (missing, deleted, a failed read). Carries a WatchLoss.
  kWatchLost,
  // A folder was made, removed or renamed in the folder waited on. Carries nothing.
  kFolderStirred,
  // No folder above the missing one can be watched. Carries nothing.
  kWaitFailed,
  // A port scan has ended. wParam: the scan id. Carries the ports found, in number order
  // (ports/port_scan_runner_win32.h).
  kPortsScanned,
  // The main window's own, posted at its showing: what the first showing did not need (the
  // foreground and the focus, the workers' starts, the icons, the controls not shown, the
  // tooltip windows) now that the window has been painted. wParam: unused. Carries nothing
  // (ui/main_window_win32.h).
  kAfterShowing,
  // A file handed to the tool on a command line (this copy's, or a later copy's by
  // WM_COPYDATA), taken after the message that brought it. wParam: unused. Carries the path,
  // UTF-8 (ui/main_window_win32.h).
  kFileHandedOver,
  kPrivateMessageEnd,  // after the last message: no message of its own
};

// What a message's lParam carries, declared once per message by the binding that posts it:
//   template <> struct MessagePayload<kFlashEnded> : Owned<AvrdudeExit> {};
// No general definition: a message used without its declaration in sight does not build.
template <PrivateMessage Id>
struct MessagePayload;

// lParam unused.
struct NoPayload {};
// A T on the heap that the message owns: the handler takes it, a failed post frees it.
template <typename T>
struct Owned {
  using Type = T;
};
// A small T packed into lParam itself (no allocation for a frequent message).
template <typename T, LPARAM (*PackFn)(const T&), T (*UnpackFn)(LPARAM)>
struct Packed {
  using Type = T;
  static LPARAM Pack(const T& value) { return PackFn(value); }
  static T Unpack(LPARAM lp) { return UnpackFn(lp); }
};

namespace message_detail {
template <PrivateMessage Id>
concept CarriesNothing = std::derived_from<MessagePayload<Id>, NoPayload>;
template <PrivateMessage Id>
concept CarriesPacked = requires(LPARAM lp) {
  { MessagePayload<Id>::Unpack(lp) } -> std::same_as<typename MessagePayload<Id>::Type>;
};
template <PrivateMessage Id>
concept CarriesOwned = !CarriesNothing<Id> && !CarriesPacked<Id> && requires { typename MessagePayload<Id>::Type; };
}  // namespace message_detail

template <PrivateMessage Id>
using PayloadOf = typename MessagePayload<Id>::Type;

template <PrivateMessage Id>
  requires message_detail::CarriesNothing<Id>
bool Post(HWND target, WPARAM wp) {
  return ::PostMessageW(target, Id, wp, 0) != FALSE;
}

template <PrivateMessage Id>
  requires message_detail::CarriesPacked<Id>
bool Post(HWND target, WPARAM wp, const PayloadOf<Id>& value) {
  return ::PostMessageW(target, Id, wp, MessagePayload<Id>::Pack(value)) != FALSE;
}

// The payload is freed here when the post fails.
template <PrivateMessage Id>
  requires message_detail::CarriesOwned<Id>
bool Post(HWND target, WPARAM wp, std::unique_ptr<PayloadOf<Id>> payload) {
  if (!::PostMessageW(target, Id, wp, reinterpret_cast<LPARAM>(payload.get()))) return false;
  payload.release();  // the handler takes it
  return true;
}

// The payload of a message posted with Post<Id>, taken once by its handler.
template <PrivateMessage Id>
  requires message_detail::CarriesOwned<Id>
std::unique_ptr<PayloadOf<Id>> Take(LPARAM lp) {
  return std::unique_ptr<PayloadOf<Id>>(reinterpret_cast<PayloadOf<Id>*>(lp));
}

template <PrivateMessage Id>
  requires message_detail::CarriesPacked<Id>
PayloadOf<Id> Take(LPARAM lp) {
  return MessagePayload<Id>::Unpack(lp);
}

// A window's handlers of private messages, one per message, each called with the wParam and
// the payload as declared: Route<kFlashEnded>([](WPARAM run, const AvrdudeExit& exit) {...}).
// Each handler is kept behind a plain function pointer rather than a std::function: the
// latter would put a long type name of every handler into the executable.
class MessageRoutes {
 public:
  template <PrivateMessage Id, typename Handler>
    requires(message_detail::CarriesNothing<Id> && std::invocable<Handler&, WPARAM>) ||
            (message_detail::CarriesPacked<Id> && std::invocable<Handler&, WPARAM, PayloadOf<Id>>) ||
            (message_detail::CarriesOwned<Id> && std::invocable<Handler&, WPARAM, PayloadOf<Id>&>)
  void Route(Handler handler) {
    Entry& entry = routes_[Slot(Id)];
    entry.handler = Held(new Handler(std::move(handler)), &Destroy<Handler>);
    entry.call = &Call<Id, Handler>;
  }

  // Calls the message's handler; false when it has none.
  bool Deliver(UINT msg, WPARAM wp, LPARAM lp) const {
    if (msg < kFirst || msg >= kPrivateMessageEnd) return false;
    const Entry& entry = routes_[Slot(msg)];
    if (entry.call == nullptr) return false;
    entry.call(entry.handler.get(), wp, lp);
    return true;
  }

 private:
  static constexpr UINT kFirst = kSelectionChanged;
  using Held = std::unique_ptr<void, void (*)(void*)>;
  struct Entry {
    void (*call)(void* handler, WPARAM wp, LPARAM lp) = nullptr;
    Held handler{nullptr, nullptr};
  };

  static constexpr std::size_t Slot(UINT msg) { return msg - kFirst; }
  template <typename Handler>
  static void Destroy(void* handler) {
    delete static_cast<Handler*>(handler);
  }
  template <PrivateMessage Id, typename Handler>
  static void Call(void* held, WPARAM wp, LPARAM lp) {
    Handler& handler = *static_cast<Handler*>(held);
    if constexpr (message_detail::CarriesNothing<Id>) {
      handler(wp);
    } else if constexpr (message_detail::CarriesPacked<Id>) {
      handler(wp, Take<Id>(lp));
    } else {
      const std::unique_ptr<PayloadOf<Id>> payload = Take<Id>(lp);
      handler(wp, *payload);
    }
  }

  std::array<Entry, kPrivateMessageEnd - kFirst> routes_;
};

}  // namespace tamrik::win32
