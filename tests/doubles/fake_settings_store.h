// An in-memory settings store: section and key names matched without regard to case, as
// the profile functions match them, and a log of every write in order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

namespace tamrik::testing {

class FakeSettingsStore : public SettingsStore {
 public:
  struct Write {
    std::string section, key, text;
    bool operator==(const Write&) const = default;
  };

  std::string ReadText(std::string_view section, std::string_view key) const override {
    ++reads_;
    const auto it = values_.find(Name(section, key));
    return it == values_.end() ? std::string() : it->second;
  }
  void WriteText(std::string_view section, std::string_view key, std::string_view text) override {
    if (on_write) on_write();
    writes_.push_back({std::string(section), std::string(key), std::string(text)});
    values_[Name(section, key)] = std::string(text);
  }

  // Stands for a value written into the file by hand: not logged as a write.
  void Put(std::string_view section, std::string_view key, std::string_view text) {
    values_[Name(section, key)] = std::string(text);
  }

  const std::vector<Write>& writes() const { return writes_; }
  int reads() const { return reads_; }
  // Runs just before each write is stored, to look at the rest of the program at that moment.
  std::function<void()> on_write;

 private:
  static std::pair<std::string, std::string> Name(std::string_view section, std::string_view key) {
    return {Lower(section), Lower(key)};
  }
  static std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }

  std::map<std::pair<std::string, std::string>, std::string> values_;
  std::vector<Write> writes_;
  mutable int reads_ = 0;
};

}  // namespace tamrik::testing
