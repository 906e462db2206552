/*
 * Checks that the innermost live RecordingMessageSink receives what ShowMessage sends, that the
 * outer one receives messages again once the inner is destroyed, and that a message given no icon
 * is recorded as Information.
 */
#include "core/MessageSink.h"

#include <gtest/gtest.h>

TEST(MessageSink, RecordingSinkCatchesMessagesAndRestoresThePreviousOne) {
  RecordingMessageSink outer;
  {
    RecordingMessageSink inner;
    ShowMessage(u"inner", MessageIcon::Warning);
    ASSERT_EQ(inner.entries.size(), 1u);
    EXPECT_EQ(inner.entries[0].text, u"inner");
    EXPECT_EQ(inner.entries[0].icon, MessageIcon::Warning);
  }
  ShowMessage(u"outer");
  ASSERT_EQ(outer.entries.size(), 1u);
  EXPECT_EQ(outer.entries[0].text, u"outer");
  EXPECT_EQ(outer.entries[0].icon, MessageIcon::Information);
}
