// uno_sim: an Arduino Uno (ATmega328P at 16 MHz with Optiboot) simulated by simavr on a
// pseudo-terminal, for flashing with the real avrdude where no board is attached.
//
// Like a real Uno, the chip is reset when its port is opened (DTR), which keeps Optiboot in the
// bootloader; the simulation runs no faster than wall-clock time, so the bootloader's watchdog
// times out as on the real board. What the board does is printed as "board: ..." lines: the
// LED on pin 13 (PB5), resets, and after every session that wrote the flash, what the flash
// holds (compared with a HEX file when one is given).
//
// The bootloader hears only its own speed, as a real UART does: bytes sent at another speed
// (the speed the programmer set reaches the pseudo-terminal's termios) are lost.

#include "intel_hex.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_io.h>
#include <sim_regbit.h>
#include <uart_pty.h>
}

namespace tamrik::uno_sim {

namespace {

constexpr std::uint32_t kFrequency = 16000000;
// Optiboot built with the board (see cmake/native.cmake).
constexpr const char* kDefaultBootloader = TAMRIK_OPTIBOOT_HEX;
// SPMCSR's data address on the ATmega328P, and the bits of a page write.
constexpr avr_io_addr_t kSpmcsr = 0x57;
constexpr std::uint8_t kPageWrite = 0x05;  // PGWRT | SPMEN
constexpr std::uint8_t kPageErase = 0x02;  // PGERS
constexpr int kLedPin = 5;                 // PB5, Arduino pin 13
// LED changes that make a blink: seven, so the bootloader's three flashes at start are none.
constexpr std::size_t kBlinkChanges = 7;
constexpr double kMinBlinkPhase = 0.02;  // seconds
// The simulation runs in slices of this much simulated time, then waits for the wall clock.
constexpr std::uint64_t kSliceCycles = kFrequency / 1000;
// Behind the wall clock by more than this (a busy machine), the simulation does not try to
// catch up: running faster than real time would shorten the bootloader's timeouts.
constexpr double kMaxLagSeconds = 0.05;

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_report = 0;

void OnStop(int) { g_stop = 1; }
void OnReport(int) { g_report = 1; }

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

void Say(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("board: ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  va_end(args);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Options {
  std::string link;
  std::string compare;
  std::string dump;
  std::string bootloader = kDefaultBootloader;
  double led_interval = 0.2;
  long baud = 115200;  // the bootloader's speed
};

// The termios speed of a baud rate; B0 for one the board does not know.
speed_t SpeedOf(long baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

void Usage(std::FILE* out) {
  std::fputs(
      "usage: uno_sim [--link PATH] [--compare FILE.hex] [--dump FILE] [--bootloader FILE.hex]\n"
      "               [--led-interval MS] [--baud N]\n"
      "  --link PATH        a symbolic link to the board's pseudo-terminal\n"
      "  --compare FILE     after each session that wrote the flash, compare it with this HEX\n"
      "                     file (read again each time)\n"
      "  --dump FILE        write the whole flash (32768 bytes) to FILE after each such session\n"
      "                     and on SIGUSR1\n"
      "  --bootloader FILE  the bootloader HEX (default: the Optiboot built with the board)\n"
      "  --led-interval MS  print LED changes at most this often (default 200)\n"
      "  --baud N           the bootloader's speed (default 115200, Optiboot's; 57600 stands in\n"
      "                     for the older bootloaders): bytes sent at another speed are lost\n"
      "SIGUSR1 reports the flash; SIGINT or SIGTERM ends the simulation.\n",
      out);
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    std::string number;
    if (arg == "--link") {
      if (!value(options.link)) return false;
    } else if (arg == "--compare") {
      if (!value(options.compare)) return false;
    } else if (arg == "--dump") {
      if (!value(options.dump)) return false;
    } else if (arg == "--bootloader") {
      if (!value(options.bootloader)) return false;
    } else if (arg == "--led-interval") {
      if (!value(number)) return false;
      options.led_interval = std::atof(number.c_str()) / 1000.0;
    } else if (arg == "--baud") {
      if (!value(number)) return false;
      options.baud = std::atol(number.c_str());
      if (SpeedOf(options.baud) == B0) return false;
    } else if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      std::exit(0);
    } else {
      return false;
    }
  }
  return true;
}

// Runs f with the process's standard output sent nowhere: simavr's parts print notes there
// that are not the board's.
template <typename F>
void WithoutStdout(F f) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  f();
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
}

class Board {
 public:
  explicit Board(Options options) : options_(std::move(options)) {}

  // Removes the link, if it is still ours. The chip and simavr's bridge thread end with the
  // process (see main): the bridge's own stop can wait forever for a thread that missed its
  // wake-up signal.
  void RemoveLink() {
    if (options_.link.empty()) return;
    char target[256] = {};
    if (readlink(options_.link.c_str(), target, sizeof target - 1) > 0 && slave_ == target)
      unlink(options_.link.c_str());
  }

  bool Start() {
    const HexImage boot = ReadHexFile(options_.bootloader);
    if (!boot.error.empty() || boot.bytes.empty()) {
      std::fprintf(stderr, "uno_sim: cannot read the bootloader %s: %s\n",
                   options_.bootloader.c_str(), boot.error.empty() ? "empty" : boot.error.c_str());
      return false;
    }
    avr_ = avr_make_mcu_by_name("atmega328p");
    if (avr_ == nullptr) {
      std::fprintf(stderr, "uno_sim: simavr has no ATmega328P core\n");
      return false;
    }
    avr_init(avr_);
    avr_->frequency = kFrequency;
    avr_->log = LOG_ERROR;
    // The wall clock paces the simulation, so a sleeping chip does not sleep the process too.
    avr_->sleep = [](avr_t*, avr_cycle_count_t) {};
    flash_size_ = avr_->flashend + 1;
    boot_start_ = boot.bytes.begin()->first;
    if (boot.bytes.rbegin()->first >= flash_size_)
      std::fprintf(stderr, "uno_sim: warning: %s reaches past the end of the flash (to 0x%X); "
                   "the part beyond is lost, as on a real chip\n",
                   options_.bootloader.c_str(), boot.bytes.rbegin()->first);
    for (const auto& [address, value] : boot.bytes)
      if (address < flash_size_) avr_->flash[address] = value;
    // BOOTRST: every reset starts the bootloader, as the Uno's fuses say.
    avr_->reset_pc = boot_start_;
    avr_->codeend = avr_->flashend;
    avr_reset(avr_);
    avr_regbit_set(avr_, avr_->reset_flags.porf);

    avr_register_io_write(avr_, kSpmcsr, &Board::OnSpmcsr, this);
    avr_irq_register_notify(
        avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ('B'), kLedPin), &Board::OnLed, this);

    WithoutStdout([&] {
      uart_pty_init(avr_, &uart_);
      uart_pty_connect(&uart_, '0');
    });
    // What the terminal hands the chip passes the speed check first.
    chip_input_ = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_unconnect_irq(uart_.irq + IRQ_UART_PTY_BYTE_OUT, chip_input_);
    avr_irq_register_notify(uart_.irq + IRQ_UART_PTY_BYTE_OUT, &Board::OnByteToChip, this);
    slave_ = uart_.pty.slavename;
    if (slave_.empty()) {
      std::fprintf(stderr, "uno_sim: no pseudo-terminal\n");
      return false;
    }
    // simavr's part also links a fixed name in /tmp; other simulations share it, so it goes.
    char target[256] = {};
    if (readlink("/tmp/simavr-uart0", target, sizeof target - 1) > 0 && slave_ == target)
      unlink("/tmp/simavr-uart0");

    // One end of the terminal stays open here, so the bridge never sees a hang-up between
    // sessions; raw, so nothing is echoed back to the chip.
    held_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (held_ < 0) {
      std::fprintf(stderr, "uno_sim: cannot open %s: %s\n", slave_.c_str(), std::strerror(errno));
      return false;
    }
    termios tio;
    if (tcgetattr(held_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(held_, TCSANOW, &tio);
    }
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0 ||
        inotify_add_watch(inotify_, slave_.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
      std::fprintf(stderr, "uno_sim: cannot watch %s: %s\n", slave_.c_str(), std::strerror(errno));
      return false;
    }
    if (!options_.link.empty()) {
      const std::string temporary = options_.link + ".new";
      unlink(temporary.c_str());
      if (symlink(slave_.c_str(), temporary.c_str()) != 0 ||
          rename(temporary.c_str(), options_.link.c_str()) != 0) {
        std::fprintf(stderr, "uno_sim: cannot link %s: %s\n", options_.link.c_str(),
                     std::strerror(errno));
        return false;
      }
    }
    Say("Arduino Uno (ATmega328P at 16 MHz, Optiboot at %ld baud) on %s%s%s", options_.baud, slave_.c_str(),
        options_.link.empty() ? "" : ", linked as ", options_.link.c_str());
    return true;
  }

  void Run() {
    double base_time = Now();
    std::uint64_t base_cycle = avr_->cycle;
    double last_drain = 0;
    while (!g_stop) {
      const bool running = avr_->state != cpu_Done && avr_->state != cpu_Crashed && !parked_;
      if (running) {
        const avr_cycle_count_t end = avr_->cycle + kSliceCycles;
        while (avr_->cycle < end) {
          const int state = avr_run(avr_);
          if (state == cpu_Done || state == cpu_Crashed) {
            Say("the program stopped (%s); it waits for the next reset",
                state == cpu_Crashed ? "crashed" : "sleeping with interrupts off");
            break;
          }
        }
        Park();
      }
      ReadPortEvents();
      const double now = Now();
      ShowLed(now);
      if (g_report) {
        g_report = 0;
        ReportFlash();
      }
      if (open_count_ == 0 && now - last_drain > 0.1) {
        // Nobody listens: what the chip sent is dropped, as on a real serial line.
        tcflush(held_, TCIFLUSH);
        last_drain = now;
      }
      if (!running || avr_->cycle < base_cycle) {
        base_time = now;
        base_cycle = avr_->cycle;
        Wait(0.01);
        continue;
      }
      const double due = base_time + double(avr_->cycle - base_cycle) / kFrequency;
      if (due > now) {
        Wait(due - now);
      } else if (now - due > kMaxLagSeconds) {
        base_time = now;
        base_cycle = avr_->cycle;
      }
    }
    Say("stopped");
  }

 private:
  // A byte from the terminal reaches the chip only at the bootloader's speed: at another, a
  // real UART reads framing errors and noise, which the bootloader does not answer.
  static void OnByteToChip(avr_irq_t*, std::uint32_t value, void* param) {
    auto* self = static_cast<Board*>(param);
    termios tio;
    const bool heard = tcgetattr(self->held_, &tio) == 0 && cfgetospeed(&tio) == SpeedOf(self->options_.baud);
    if (heard) {
      avr_raise_irq(self->chip_input_, value);
      return;
    }
    if (!self->lost_said_) {
      self->lost_said_ = true;
      Say("bytes sent at another speed than %ld baud are lost", self->options_.baud);
    }
  }

  static void OnSpmcsr(avr_t*, avr_io_addr_t, std::uint8_t value, void* param) {
    auto* self = static_cast<Board*>(param);
    if ((value & (kPageWrite | kPageErase)) == kPageWrite) ++self->pages_written_;
  }

  static void OnLed(avr_irq_t*, std::uint32_t value, void* param) {
    auto* self = static_cast<Board*>(param);
    const bool on = value != 0;
    if (on == self->led_) return;
    self->led_ = on;
    auto& changes = self->led_changes_;
    changes.push_back(self->avr_->cycle);
    if (changes.size() > kBlinkChanges) changes.erase(changes.begin());
  }

  // With nothing in the application section the chip runs through erased flash into the
  // bootloader and out again, changing nothing that can be seen: the simulation rests until
  // the next reset instead of spending a processor on it.
  void Park() {
    if (pages_written_ != pages_checked_) {
      pages_checked_ = pages_written_;
      blank_ = std::all_of(avr_->flash, avr_->flash + boot_start_,
                           [](std::uint8_t b) { return b == 0xFF; });
    }
    parked_ = blank_ && avr_->pc < boot_start_;
  }

  // Sleeps up to the given time, waking early when the port is opened or closed.
  void Wait(double seconds) {
    pollfd fd = {inotify_, POLLIN, 0};
    timespec timeout = {time_t(seconds), long((seconds - time_t(seconds)) * 1e9)};
    ppoll(&fd, 1, &timeout, nullptr);
  }

  void ReadPortEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(inotify_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW) {
          open_count_ = 0;
        } else if (event->mask & IN_OPEN) {
          if (open_count_++ == 0) OnPortOpened();
        } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
          if (open_count_ > 0 && --open_count_ == 0) OnPortClosed();
        }
      }
    }
  }

  // DTR pulls the reset line low through the Uno's capacitor: an external reset, after which
  // Optiboot waits for a programmer instead of starting the program.
  void OnPortOpened() {
    tcflush(held_, TCIFLUSH);
    avr_reset(avr_);
    avr_regbit_set(avr_, avr_->reset_flags.extrf);
    parked_ = false;
    led_changes_.clear();  // a blink before the reset is over
    session_pages_ = pages_written_;
    lost_said_ = false;
    Say("reset (the port was opened)");
  }

  void OnPortClosed() {
    if (pages_written_ != session_pages_) ReportFlash();
  }

  void ReportFlash() {
    const std::uint8_t* flash = avr_->flash;
    std::uint32_t used = 0;
    for (std::uint32_t a = 0; a < boot_start_; ++a)
      if (flash[a] != 0xFF) used = a + 1;
    std::string text = "flash now holds " + std::to_string(used) + " bytes";
    if (!options_.compare.empty()) text += ", " + Compare();
    Say("%s", text.c_str());
    if (!options_.dump.empty()) WriteDump();
  }

  std::string Compare() {
    const std::string name = BaseName(options_.compare);
    const HexImage hex = ReadHexFile(options_.compare);
    if (!hex.error.empty()) return name + " cannot be read (" + hex.error + ")";
    const std::uint8_t* flash = avr_->flash;
    std::size_t differ = 0;
    std::uint32_t first = 0;
    for (const auto& [address, value] : hex.bytes) {
      if (address < flash_size_ && flash[address] == value) continue;
      if (differ++ == 0) first = address;
    }
    if (differ > 0) {
      char where[16];
      std::snprintf(where, sizeof where, "0x%04X", first);
      return "differs from " + name + ": " + std::to_string(differ) + " of its " +
             std::to_string(hex.bytes.size()) + " bytes differ, the first at " + where;
    }
    std::size_t left = 0;
    for (std::uint32_t a = 0; a < boot_start_; ++a)
      if (flash[a] != 0xFF && hex.bytes.count(a) == 0) ++left;
    if (left > 0)
      return "differs from " + name + ": its " + std::to_string(hex.bytes.size()) +
             " bytes match, and " + std::to_string(left) +
             " bytes of an earlier image remain outside them";
    return "identical to " + name;
  }

  void WriteDump() {
    const std::string temporary = options_.dump + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "uno_sim: cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
      return;
    }
    const bool written = std::fwrite(avr_->flash, 1, flash_size_, out) == flash_size_;
    if (std::fclose(out) == 0 && written) {
      std::rename(temporary.c_str(), options_.dump.c_str());
    } else {
      std::remove(temporary.c_str());
    }
  }

  // A steady blink is told once, as its on and off times; other LED changes are shown at
  // most once per interval, always ending with the state the LED is left in.
  void ShowLed(double now) {
    const double on = BlinkPhase(led_ ? 0 : 1), off = BlinkPhase(led_ ? 1 : 0);
    if (on > 0 && off > 0) {
      const auto same = [](double a, double b) { return std::abs(a - b) <= 0.05 * b; };
      if (!blinking_ || !same(on, blink_on_) || !same(off, blink_off_)) {
        blinking_ = true;
        blink_on_ = on;
        blink_off_ = off;
        Say("LED blinking: on %.0f ms, off %.0f ms", on * 1000, off * 1000);
      }
      shown_led_ = led_;
      led_shown_at_ = now;
      return;
    }
    if (blinking_) {
      blinking_ = false;
      shown_led_ = !led_;  // the state the blink ended in is shown next
    }
    if (led_ == shown_led_ || now - led_shown_at_ < options_.led_interval) return;
    shown_led_ = led_;
    led_shown_at_ = now;
    Say("LED %s", led_ ? "on" : "off");
  }

  // When the latest LED changes are a steady blink that still goes on: the length in seconds
  // of its phases of the state the LED is in now (back 0) or of the other state (back 1).
  // Otherwise 0.
  double BlinkPhase(int back) const {
    const auto& c = led_changes_;
    if (c.size() < kBlinkChanges) return 0;
    const int n = static_cast<int>(c.size());
    // c[n-1] began the present state, so c[n-2]..c[n-1] was a phase of the other one.
    double first = 0;
    for (int i = n - 2 + back; i >= 1; i -= 2) {
      const double length = double(c[i] - c[i - 1]) / kFrequency;
      if (length < kMinBlinkPhase) return 0;
      if (first == 0) first = length;
      else if (std::abs(length - first) > 0.05 * first) return 0;
    }
    // A blink that stopped is no blink: nothing changed for longer than a whole period.
    const double period = double(c[n - 1] - c[n - 3]) / kFrequency;
    if (double(avr_->cycle - c[n - 1]) / kFrequency > 1.5 * period) return 0;
    return first;
  }

  Options options_;
  avr_t* avr_ = nullptr;
  uart_pty_t uart_ = {};
  avr_irq_t* chip_input_ = nullptr;
  bool lost_said_ = false;
  std::string slave_;
  int held_ = -1;
  int inotify_ = -1;
  int open_count_ = 0;
  std::uint32_t flash_size_ = 0;
  std::uint32_t boot_start_ = 0;
  unsigned long pages_written_ = 0;
  unsigned long session_pages_ = 0;
  unsigned long pages_checked_ = ~0ul;
  bool blank_ = false;
  bool parked_ = false;
  bool led_ = false;
  bool shown_led_ = false;
  double led_shown_at_ = 0;
  std::vector<avr_cycle_count_t> led_changes_;  // simulated time of the latest changes
  bool blinking_ = false;
  double blink_on_ = 0;
  double blink_off_ = 0;
};

}  // namespace

}  // namespace tamrik::uno_sim

int main(int argc, char** argv) {
  using namespace tamrik::uno_sim;
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage(stderr);
    return 2;
  }
  struct sigaction stop = {};
  stop.sa_handler = OnStop;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  struct sigaction report = {};
  report.sa_handler = OnReport;
  sigaction(SIGUSR1, &report, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // The board lives until the process ends: simavr's bridge thread keeps using it, so the
  // process leaves with _exit rather than through destructors.
  auto* board = new Board(options);
  const bool started = board->Start();
  if (started) board->Run();
  board->RemoveLink();
  std::fflush(stdout);
  _exit(started ? 0 : 1);
}
