// Receive framing without a thread: frames cut by each frame end mode from
// bytes arriving in pieces, event-character trimming, ends by time-out, the
// bus signals, communication errors and the complete check.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "support/FramingDriver.h"

namespace {

// One character is 1 ms: a 255-byte frame's receive time-out is
// CharsToMs(255) + 1 = 257 ms after its start; in time-out mode one
// character of silence is 2 ms, twenty are 40 ms.
TFramingLine Line(TFrameEndMode mode, bool fullDuplex = false) {
  TFramingLine line;
  line.Mode = mode;
  line.FullDuplex = fullDuplex;
  line.EvtChar = '\r';
  line.MaxFrameSize = 255;
  line.MaxBusyTime = 2000;
  line.CharTime = 1;
  return line;
}

bool EndsWithLf(TFrameMsg* m) { return m->Count >= 2 && m->Bytes()[m->Count - 1] == '\n'; }

using TScript = std::function<void(TFramingDriver&)>;

struct TFrameCase {
  const char* Name;
  TFrameEndMode Mode;
  bool CompleteCheck;
  TScript Script;
  std::vector<std::string> Frames;
};

class FramesByMode : public ::testing::TestWithParam<TFrameCase> {};

}  // namespace

TEST_P(FramesByMode, AreCutFromThePieces) {
  const TFrameCase& c = GetParam();
  TFramingDriver d(Line(c.Mode));
  if (c.CompleteCheck) d.Check = EndsWithLf;
  d.Start(0);
  c.Script(d);
  std::vector<std::string> frames;
  for (const auto& f : d.Frames) frames.push_back(f.Bytes);
  EXPECT_EQ(frames, c.Frames);
}

INSTANTIATE_TEST_SUITE_P(
    All, FramesByMode,
    ::testing::Values(
        TFrameCase{"EventCharInPieces", feEventChar, false,
                   [](auto& d) {
                     d.Chars(0, "!V1");
                     d.Chars(3, ";20");
                     d.Chars(6, ".5\r");
                     d.EventChar(7);
                     d.Chars(8, "!V2\r");  // right after the first
                     d.EventChar(9);
                   },
                   {"!V1;20.5\r", "!V2\r"}},
        // Two frames and the start of a third in two pieces: the second is
        // dropped, the third's start carried into the next frame.
        TFrameCase{"EventCharTrimmed", feEventChar, false,
                   [](auto& d) {
                     d.Chars(0, "!V1;1\rX");
                     d.Chars(2, "B\r!V");
                     d.EventChar(3);
                     d.Chars(10, "2;2\r");
                     d.EventChar(11);
                   },
                   {"!V1;1\r", "!V2;2\r"}},
        TFrameCase{"EventCharMissingEndsOnTimeOut", feEventChar, false,
                   [](auto& d) {
                     d.Chars(0, "!V3");
                     d.Chars(100, ";3");
                     d.Tick(256);
                     d.Tick(257);
                   },
                   {"!V3;3"}},
        TFrameCase{"LongFrameIsCut", feEventChar, false,
                   [](auto& d) {
                     d.Chars(0, std::string(1500, 'a'));
                     d.Tick(257);
                   },
                   {std::string(1024, 'a')}},
        TFrameCase{"DCDInPieces", feDCD, false,
                   [](auto& d) {
                     d.Modem(0, true);
                     d.Chars(1, "!V1");
                     d.Chars(3, ";2\r\n");
                     d.Modem(5, false);
                     d.Modem(6, true);
                     d.Chars(7, "X");
                     d.Modem(8, false);
                   },
                   {"!V1;2\r\n", "X"}},
        TFrameCase{"DSRInPieces", feDSR, false,
                   [](auto& d) {
                     d.Modem(0, true);
                     d.Chars(1, "!V");
                     d.Chars(2, "9\r");
                     d.Modem(3, false);
                   },
                   {"!V9\r"}},
        // Bytes before the modem line: the receive time-out armed by them ends it.
        TFrameCase{"DSRLineNeverActiveEndsOnTimeOut", feDSR, false,
                   [](auto& d) {
                     d.Chars(0, "!V5");
                     d.Tick(257);
                   },
                   {"!V5"}},
        TFrameCase{"DCDLineWithoutBytesGivesNoFrame", feDCD, false,
                   [](auto& d) {
                     d.Modem(0, true);
                     d.Modem(1, false);
                     d.Tick(10000);
                   },
                   {}},
        // Without a check the first piece is read at the start, the rest at the end.
        TFrameCase{"TimeOutInPieces", feTimeOut, false,
                   [](auto& d) {
                     d.Chars(0, "!V1");
                     d.Chars(2, ";2");
                     d.Tick(256);
                     d.Tick(257);
                     d.Chars(300, "!V2");
                     d.Tick(557);
                   },
                   {"!V1;2", "!V2"}},
        // The check decides how long silence must last: 20 characters while
        // incomplete, one once complete.
        TFrameCase{"TimeOutWithCheckInPieces", feTimeOut, true,
                   [](auto& d) {
                     d.Chars(0, "!V1");
                     d.Tick(39);
                     d.Chars(20, ";2\r\n");
                     d.Tick(21);
                     d.Tick(22);
                     d.Chars(23, "!V2\r\n");
                     d.Tick(25);
                   },
                   {"!V1;2\r\n", "!V2\r\n"}},
        TFrameCase{"TimeOutWithCheckIncompleteEndsAfter20Chars", feTimeOut, true,
                   [](auto& d) {
                     d.Chars(0, "!V");
                     d.Tick(39);
                     d.Tick(40);
                   },
                   {"!V"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- bus signals

namespace {

struct TSignalCase {
  const char* Name;
  TFramingLine Line;
  TScript Script;
  std::vector<std::string> Trace;
};

class BusSignals : public ::testing::TestWithParam<TSignalCase> {};

}  // namespace

TEST_P(BusSignals, FollowTheLine) {
  const TSignalCase& c = GetParam();
  TFramingDriver d(c.Line);
  c.Script(d);
  EXPECT_EQ(d.Trace, c.Trace);
}

INSTANTIATE_TEST_SUITE_P(
    All, BusSignals,
    ::testing::Values(
        TSignalCase{"HalfDuplexFrameHoldsTheBus", Line(feEventChar),
                    [](auto& d) {
                      d.Start(0);
                      d.Chars(10, "A\r");
                      d.EventChar(11);
                    },
                    {"free 0", "taken until 2010", "started 10", "free 11", "ended"}},
        // Full duplex: the bus is never taken, and no frame ends by time-out.
        TSignalCase{"FullDuplexLeavesTheBus", Line(feEventChar, true),
                    [](auto& d) {
                      d.Chars(10, "A");
                      d.Tick(100000);
                      d.Chars(100001, "\r");
                      d.EventChar(100001);
                    },
                    {"started 10", "ended"}},
        TSignalCase{"ModemLineHoldsTheBus", Line(feDCD),
                    [](auto& d) {
                      d.Modem(5, true);
                      d.Chars(6, "A");
                      d.Modem(7, false);
                    },
                    {"taken until 2005", "started 5", "free 7", "ended"}},
        TSignalCase{"SendingEndsAtTransmitEmpty", Line(feEventChar),
                    [](auto& d) {
                      d.Send(0, 3);
                      d.Tick(100000);
                      d.TxEmpty(100001);
                    },
                    {"sent"}},
        // Time-out mode: sending ends after its length + 1 characters
        // (CharsToMs(4) = 5 ms), whatever transmit-empty says; the frame's
        // end frees the bus twice (its time-out, then its completion).
        TSignalCase{"TimeOutModeSendingEndsByTime", Line(feTimeOut),
                    [](auto& d) {
                      d.Send(0, 3);
                      d.TxEmpty(1);
                      d.Tick(4);
                      d.Tick(5);
                      d.Chars(6, "A");
                      d.Tick(263);
                    },
                    {"sent", "taken until 2006", "started 6", "free 263", "ended", "free 263"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- sends and late frames

TEST(ReceiveFraming, HalfDuplexSendDropsWhatWasBeingReceived) {
  TFramingDriver d(Line(feEventChar));
  d.Chars(0, "AB\rC");
  d.EventChar(1);
  ASSERT_EQ(d.Framing.Receiving()->Count, 1);  // "C" carried over
  d.Chars(2, "D");
  d.Send(3, 2);
  EXPECT_FALSE(d.Framing.InFrame());
  EXPECT_EQ(d.Framing.Receiving()->Count, 0);
  EXPECT_EQ(d.Framing.WaitMs(3), std::nullopt);  // no receive time-out left
  d.Chars(4, "E\r");
  d.EventChar(5);
  ASSERT_EQ(d.Frames.size(), 2u);
  EXPECT_EQ(d.Frames[1].Bytes, "E\r");
  EXPECT_EQ(d.Frames[1].SendCount, 1u);
}

// A frame that began before a request went out carries the count before it:
// it answers an earlier request.
TEST(ReceiveFraming, FullDuplexFrameKeepsTheSendCountOfItsStart) {
  TFramingDriver d(Line(feEventChar, true));
  d.Chars(0, "A");
  d.Send(1, 2);
  d.Chars(2, "\rB");
  d.EventChar(2);
  d.Chars(3, "\r");
  d.EventChar(3);
  ASSERT_EQ(d.Frames.size(), 2u);
  EXPECT_EQ(d.Frames[0].Bytes, "A\r");
  EXPECT_EQ(d.Frames[0].SendCount, 0u);
  EXPECT_EQ(d.Frames[1].Bytes, "B\r");
  EXPECT_EQ(d.Frames[1].SendCount, 1u);
  EXPECT_EQ(d.Framing.SendCount(), 1u);
}

// ---------------------------------------------------------------- communication errors

TEST(ReceiveFraming, CommErrorMarksTheByteAfterThoseQueued) {
  TFramingDriver d(Line(feEventChar));
  d.Error(0, 0x08);  // outside a frame: the receive side is cleared
  d.Chars(1, "AB");
  d.Error(1, 0x104);  // only the low eight bits are kept
  d.Chars(2, "C\r");
  d.EventChar(3);
  ASSERT_EQ(d.Frames.size(), 1u);
  EXPECT_EQ(d.Frames[0].Bytes, "ABC\r");
  EXPECT_EQ(d.Frames[0].Errors, std::string("\0\0\x04\0", 4));
  EXPECT_EQ(d.Frames[0].CommErrors, 0x04u);
  EXPECT_EQ(d.Trace[0], "clear");
}

TEST(ReceiveFraming, CommErrorBeyondTheRecordAbortsTheReceiveSide) {
  TFramingDriver d(Line(feEventChar));
  d.Chars(0, std::string(FrameMsgSize, 'a'));
  d.Error(1, 0x02);
  EXPECT_EQ(d.Trace.back(), "abort");
  EXPECT_TRUE(d.Queue.empty());
}

// ---------------------------------------------------------------- complete check

TEST(ReceiveFraming, CompleteCheckSeesEachPieceAndTheFinishedFrame) {
  TFramingDriver d(Line(feTimeOut));
  std::vector<int> seen;  // Count and length byte at each call
  d.Check = [&](TFrameMsg* m) {
    seen.push_back(m->Count);
    seen.push_back(m->Text[0]);
    return EndsWithLf(m);
  };
  d.Start(0);
  d.Chars(0, "!V");
  d.Chars(1, "1\r\n");
  d.Tick(5);
  ASSERT_EQ(d.Frames.size(), 1u);
  EXPECT_EQ(seen, (std::vector<int>{2, 2, 5, 5, 5, 5}));
}

TEST(ReceiveFraming, CompleteCheckSeesTheTrimmedFrame) {
  TFramingDriver d(Line(feEventChar));
  std::vector<std::string> seen;
  d.Check = [&](TFrameMsg* m) {
    seen.push_back(m->Str());
    return true;
  };
  d.Chars(0, "AB\rCD\rE");
  d.EventChar(1);
  EXPECT_EQ(seen, std::vector<std::string>{"AB\r"});
}

TEST(ReceiveFraming, CompleteCheckThatThrowsCountsAsIncomplete) {
  TFramingDriver d(Line(feTimeOut));
  d.Check = [](TFrameMsg*) -> bool { throw std::runtime_error("bad frame"); };
  d.Start(0);
  d.Chars(0, "!V1\r\n");
  d.Tick(39);
  EXPECT_TRUE(d.Frames.empty());
  d.Tick(40);
  ASSERT_EQ(d.Frames.size(), 1u);
  EXPECT_EQ(d.Frames[0].Bytes, "!V1\r\n");
}
