#include "settings/unkept_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrik {
namespace {

TEST(UnkeptSettings, TheLineComesWithAFailedWriteOnceAndGoesWithTheNextThatSucceeds) {
  std::vector<std::string> notes;
  UnkeptSettings unkept("C:\\Program Files\\Tamrik\\tamrik_uploader.ini",
                        [&](std::string_view note) { notes.emplace_back(note); }, Texts(Language::kRussian));
  const std::string line = "Настройки не сохраняются: нет записи в C:\\Program Files\\Tamrik\\tamrik_uploader.ini";
  const struct {
    bool written;
    std::vector<std::string> notes;  // all the lines set so far
  } steps[] = {
      {true, {}},                 // writes that succeed say nothing
      {false, {line}},            // the first that fails says where
      {false, {line}},            // said once
      {false, {line}},
      {true, {line, ""}},         // kept again: the line goes
      {true, {line, ""}},
      {false, {line, "", line}},  // and comes back with the next failure
  };
  for (const auto& step : steps) {
    unkept.OnWriteResult(step.written);
    EXPECT_EQ(notes, step.notes);
    EXPECT_EQ(unkept.shown(), !step.written);
  }
}

}  // namespace
}  // namespace tamrik
