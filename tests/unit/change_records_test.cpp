/*
 * Checks that WalkChangeRecords hands each record of a raw change batch to a visitor in order, and
 * goes on only while the visitor returns true and the data holds together.
 */
#include "watch/change_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/change_batch.h"

namespace tamrik {
namespace {

using testing::Batch;

TEST(ChangeRecords, AreWalkedInOrderWithUtf8NamesTrimmedOfBlanks) {
  const auto batch = Batch({{3, u"blink.hex"}, {4, u"old.hex"}, {5, u" \tмигалка.hex "}, {1, u"闪烁.hex"}});
  std::vector<std::string> seen;
  WalkChangeRecords(batch, [&](const ChangeRecord& r) {
    seen.push_back(std::to_string(r.action) + " " + r.name);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"3 blink.hex", "4 old.hex", "5 мигалка.hex", "1 闪烁.hex"}));
}

TEST(ChangeRecords, DamagedOrStoppedBatchesEndTheWalk) {
  auto batch = Batch({{3, u"a.hex"}, {3, u"b.hex"}, {3, u"c.hex"}});
  int visits = 0;
  WalkChangeRecords(batch, [&](const ChangeRecord&) { return ++visits < 2; });
  EXPECT_EQ(visits, 2) << "the walk stops when asked";

  // The length is checked before the visit, so the damaged first record is not reported, nor are
  // the intact ones behind it.
  batch[8] = 0xFF;  // the first name claims more bytes than the batch holds
  visits = 0;
  WalkChangeRecords(batch, [&](const ChangeRecord&) { return ++visits, true; });
  EXPECT_EQ(visits, 0);

  // A zero offset to the next record means the last one, so the walk ends instead of circling.
  const std::vector<std::uint8_t> zeros(4097, 0);
  std::vector<std::uint32_t> actions;
  WalkChangeRecords(zeros, [&](const ChangeRecord& r) { return actions.push_back(r.action), true; });
  EXPECT_EQ(actions, std::vector<std::uint32_t>{0}) << "an all-zero buffer is one record of action 0";
}

}  // namespace
}  // namespace tamrik
