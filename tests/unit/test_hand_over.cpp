// The hand-over block's byte form, what counts as a block, and taking it
// over at start.
#include <gtest/gtest.h>

#include <string>

#include "platform/script.h"
#include "shared/hand_over.h"

namespace {

// Seven byte strings and two numbers make up a full block. The numbers cover one plain digit and
// one negative value, so the sign has to survive the byte form.
shared::HandOver Sample() {
  shared::HandOver b;
  b.launch_drive = "C";
  b.launch_directory = "APPS";
  b.launch_command = "cal 2026";
  b.system_drive = "C";
  b.system_directory = "srv/talven";
  b.user.user_name = "ALICE";
  b.user.password = "SECRET";
  b.user.access_number = 2;
  b.user.pending_access_number = -12;
  return b;
}

// After the header line come nine members, each written as a decimal byte count, a colon, the
// bytes and a line feed. The count covers the bytes alone: "cal 2026" is 8 with its blank, and -12
// is 3 with its sign.
const char kSampleBytes[] =
    "TALVEN-HANDOVER 1\n"
    "1:C\n4:APPS\n8:cal 2026\n1:C\n10:srv/talven\n5:ALICE\n6:SECRET\n1:2\n"
    "3:-12\n";

TEST(HandOverTest, KnownBytes) {
  EXPECT_EQ(shared::EncodeHandOver(Sample()), kSampleBytes);
  // A default block still has all nine members: empty strings become "0:", while the two zero
  // numbers are written as the digit 0 with length 1.
  EXPECT_EQ(shared::EncodeHandOver(shared::HandOver{}),
            "TALVEN-HANDOVER 1\n0:\n0:\n0:\n0:\n0:\n0:\n0:\n1:0\n1:0\n");
  EXPECT_EQ(shared::DecodeHandOver(kSampleBytes), Sample());
}

TEST(HandOverTest, MembersHoldAnyBytes) {
  shared::HandOver b = Sample();
  // The explicit length 9 keeps the zero byte and the d after it, which a plain C string would
  // drop. The text also imitates a line feed and a new member, so decoding works only by counting
  // bytes, not by looking for separators.
  b.launch_command = std::string("a:b\n9:c\0d", 9);
  b.user.password = "\n";
  // These are the two ends of the signed 16-bit range; the next test refuses the values one step
  // beyond.
  b.user.access_number = -32768;
  b.user.pending_access_number = 32767;
  const std::string bytes = shared::EncodeHandOver(b);
  EXPECT_NE(bytes.find("9:a:b\n9:c"), std::string::npos);
  EXPECT_EQ(shared::DecodeHandOver(bytes), b);
}

TEST(HandOverTest, AnythingElseIsNoBlock) {
  const std::string good = kSampleBytes;
  // The seven string members, all well formed, so that each row built on this fails only in the
  // number members it adds.
  const std::string head =
      "TALVEN-HANDOVER 1\n1:C\n4:APPS\n8:cal 2026\n1:C\n"
      "10:srv/talven\n5:ALICE\n6:SECRET\n";
  // The header line is 18 bytes, so substr(18) starts at the first member, and substr(22) also
  // skips "1:C" with its line feed. In the row with "1:CC", one byte is taken and the second C
  // stands where the line feed must be.
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"other version", "TALVEN-HANDOVER 2\n" + good.substr(18)},
      {"magic without line end", "TALVEN-HANDOVER 1" + good.substr(18)},
      {"trailing garbage", good + "x"},
      {"tenth member", good + "0:\n"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"eight members", head + "1:2\n"},
      {"length past the end", head + "1:2\n9:-12\n"},
      {"length too short", "TALVEN-HANDOVER 1\n1:CC\n" + good.substr(22)},
      {"leading zero length", head + "01:2\n3:-12\n"},
      {"signed length", head + "+1:2\n3:-12\n"},
      {"no length", head + ":2\n3:-12\n"},
      {"plus sign", head + "2:+2\n3:-12\n"},
      {"minus zero", head + "2:-0\n3:-12\n"},
      {"leading zero number", head + "2:02\n3:-12\n"},
      {"blank in number", head + "2: 2\n3:-12\n"},
      {"empty number", head + "0:\n3:-12\n"},
      {"not a number", head + "1:x\n3:-12\n"},
      {"above 16 bits", head + "5:32768\n3:-12\n"},
      {"below 16 bits", head + "1:2\n6:-32769\n"},
      {"huge", head + "1:2\n25:9999999999999999999999999\n"},
      {"huge length", head + "99999999999999999999:2\n3:-12\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shared::DecodeHandOver(c.bytes), std::nullopt) << c.why;
  }
}

TEST(HandOverTest, TakeHandOverAtStart) {
  platform::script::Reset();
  platform::script::SetHandOverBytes(std::string(kSampleBytes));
  EXPECT_EQ(shared::TakeHandOver(), Sample());
  // Taken once: the descriptor is closed afterwards.
  EXPECT_EQ(shared::TakeHandOver(), shared::HandOver{});

  // A block with extra bytes gives the same default value as no block at all; the caller gets no
  // partly filled one.
  platform::script::SetHandOverBytes(std::string(kSampleBytes) + "junk");
  EXPECT_EQ(shared::TakeHandOver(), shared::HandOver{});
  platform::script::SetHandOverBytes(std::nullopt);
  EXPECT_EQ(shared::TakeHandOver(), shared::HandOver{});
}

TEST(HandOverTest, ChainToPassesTheEncodedBlock) {
  platform::script::Reset();
  // ChainTo must not return. Here it ends by throwing ProgramEnd, so FAIL is reached only if
  // control comes back.
  try {
    shared::ChainTo("SETUP.EXE", Sample());
    FAIL() << "ChainTo returned";
  } catch (const platform::script::ProgramEnd& end) {
    EXPECT_EQ(end.message, "chain SETUP.EXE");
  }
  EXPECT_EQ(platform::script::ChainedBlock(), kSampleBytes);
}

}  // namespace
