/*
 * Supplies the PrintTo overloads that GoogleTest calls when it has to show a value in a failed
 * assertion. GoogleTest finds them by argument-dependent lookup, so each overload stands in the
 * namespace of its type: program types in marvolen, test support types in marvolen::testing at the
 * end. Nearly every enum printer is a switch that writes the bare enumerator name. Struct printers
 * stream simple members directly and hand the others to ::testing::PrintToString, which comes back
 * to the overloads here for nested types. The functions share no state and leave the stream open
 * for whatever the caller writes next. They are inline because the header is compiled into many
 * source files and the definitions must not clash when linked.
 */
#pragma once
// Names for test failures: a PrintTo for every enum of the headers and for the structs tests
// compare, so that a failing EXPECT_EQ reads "kNotOurs" against "kHeld" (not the bytes of the
// object), and a struct shows its fields by name. Every test program has this header included
// before its first line (tests/CMakeLists.txt), so that each type prints the same way everywhere.
// A new enumerator that is missing here stops the build (-Wswitch).
#include <gtest/gtest.h>

#include <ostream>

#include "common/dates.h"
#include "common/extension_settings.h"
#include "common/ftn_address.h"
#include "common/ini_file.h"
#include "common/result.h"
#include "computer/live_game.h"
#include "game/computer_seat.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "game/move_verdict.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "maint/archive.h"
#include "maint/league_apply.h"
#include "maint/scan.h"
#include "maint/startup.h"
#include "maint/toss_context.h"
#include "platform/doorkit/call_timer.h"
#include "platform/doorkit/caller_line.h"
#include "platform/doorkit/charset_choice.h"
#include "platform/doorkit/charset_probe.h"
#include "platform/doorkit/drop_file.h"
#include "platform/doorkit/key_decoder.h"
#include "platform/doorkit/library_settings.h"
#include "platform/doorkit/output_writer.h"
#include "platform/doorkit/scripted_door.h"
#include "platform/files.h"
#include "play/league_send.h"
#include "play/make_move.h"
#include "play/move_rules.h"
#include "publish/all_bulletins.h"
#include "publish/bulletin.h"
#include "publish/page_games.h"
#include "publish/scoreboard.h"
#include "session/door_context.h"
#include "tests/e2e/binkd_boards.h"
#include "tests/support/crash_files.h"
#include "tests/support/faulty_files.h"

namespace marvolen {

// The shape shared by the switch printers below. Each case returns, so the line after the switch
// runs only for a value that matches no enumerator, such as a number cast to the enum: 7 would
// print as "SettingVerdict(7)". There is no default label on purpose to keep: with one, -Wswitch
// would no longer report an enumerator without a case. The value is taken by copy, and as a plain
// function the overload wins over GoogleTest's own PrintTo template.
inline void PrintTo(SettingVerdict value, std::ostream* os) {
  switch (value) {
    case SettingVerdict::kTaken: *os << "kTaken"; return;
    case SettingVerdict::kUnknownName: *os << "kUnknownName"; return;
    case SettingVerdict::kBadValue: *os << "kBadValue"; return;
  }
  *os << "SettingVerdict(" << static_cast<int>(value) << ")";
}

// The output is the enumerator alone, without the enum's name; the type appears only in the
// fallback line. Where two enums share a name, the expression quoted in the failed assertion or
// the field label of the enclosing struct tells them apart.
inline void PrintTo(ComputerTurnOutcome value, std::ostream* os) {
  switch (value) {
    case ComputerTurnOutcome::kMoved: *os << "kMoved"; return;
    case ComputerTurnOutcome::kCannotMove: *os << "kCannotMove"; return;
  }
  *os << "ComputerTurnOutcome(" << static_cast<int>(value) << ")";
}

// PrintTo for LeagueGame reaches this one through its state field. Of these states the Door
// functions in league_boards.h store three: kOffered when a game begins, kJoinSent when a caller
// joins, and kEnded when a move finishes the game or a side gives up. A replica that still shows
// kJoinSent after a toss has therefore not moved on from what DoorJoin wrote.
inline void PrintTo(LeagueState value, std::ostream* os) {
  switch (value) {
    case LeagueState::kOffered: *os << "kOffered"; return;
    case LeagueState::kWaiting: *os << "kWaiting"; return;
    case LeagueState::kJoinSent: *os << "kJoinSent"; return;
    case LeagueState::kPlaying: *os << "kPlaying"; return;
    case LeagueState::kLost: *os << "kLost"; return;
    case LeagueState::kDropped: *os << "kDropped"; return;
    case LeagueState::kEnded: *os << "kEnded"; return;
  }
  *os << "LeagueState(" << static_cast<int>(value) << ")";
}

inline void PrintTo(PacketOp value, std::ostream* os) {
  switch (value) {
    case PacketOp::kOffer: *os << "kOffer"; return;
    case PacketOp::kJoin: *os << "kJoin"; return;
    case PacketOp::kJoined: *os << "kJoined"; return;
    case PacketOp::kTurn: *os << "kTurn"; return;
    case PacketOp::kMessage: *os << "kMessage"; return;
    case PacketOp::kGiveUp: *os << "kGiveUp"; return;
    case PacketOp::kGone: *os << "kGone"; return;
    case PacketOp::kLeave: *os << "kLeave"; return;
    case PacketOp::kDrawOffer: *os << "kDrawOffer"; return;
    case PacketOp::kDrawAnswer: *os << "kDrawAnswer"; return;
    case PacketOp::kTimeLost: *os << "kTimeLost"; return;
    case PacketOp::kSysopEnd: *os << "kSysopEnd"; return;
    case PacketOp::kResult: *os << "kResult"; return;
    case PacketOp::kResultsWanted: *os << "kResultsWanted"; return;
  }
  *os << "PacketOp(" << static_cast<int>(value) << ")";
}

inline void PrintTo(OpRecipient value, std::ostream* os) {
  switch (value) {
    case OpRecipient::kEveryBoard: *os << "kEveryBoard"; return;
    case OpRecipient::kOneBoard: *os << "kOneBoard"; return;
    case OpRecipient::kHomeBoard: *os << "kHomeBoard"; return;
  }
  *os << "OpRecipient(" << static_cast<int>(value) << ")";
}

inline void PrintTo(OpHeal value, std::ostream* os) {
  switch (value) {
    case OpHeal::kNever: *os << "kNever"; return;
    case OpHeal::kWithItsVisit: *os << "kWithItsVisit"; return;
    case OpHeal::kAlone: *os << "kAlone"; return;
    case OpHeal::kAloneFromTheDoor: *os << "kAloneFromTheDoor"; return;
  }
  *os << "OpHeal(" << static_cast<int>(value) << ")";
}

inline void PrintTo(OpSaveShows value, std::ostream* os) {
  switch (value) {
    case OpSaveShows::kNothing: *os << "kNothing"; return;
    case OpSaveShows::kOfferSaved: *os << "kOfferSaved"; return;
    case OpSaveShows::kSeatStillFree: *os << "kSeatStillFree"; return;
    case OpSaveShows::kSeatTaken: *os << "kSeatTaken"; return;
    case OpSaveShows::kDigest: *os << "kDigest"; return;
    case OpSaveShows::kMessageSlot: *os << "kMessageSlot"; return;
    case OpSaveShows::kGameOver: *os << "kGameOver"; return;
  }
  *os << "OpSaveShows(" << static_cast<int>(value) << ")";
}

// kJoinSent and kPlaying are also enumerators of LeagueState, and both enums print them alike. A
// test that compares a stored state with an expected OpStateAfter has to convert one of them
// itself; equal words in the output do not mean equal types.
inline void PrintTo(OpStateAfter value, std::ostream* os) {
  switch (value) {
    case OpStateAfter::kByRecord: *os << "kByRecord"; return;
    case OpStateAfter::kJoinSent: *os << "kJoinSent"; return;
    case OpStateAfter::kPlaying: *os << "kPlaying"; return;
  }
  *os << "OpStateAfter(" << static_cast<int>(value) << ")";
}

// The one enum printer without a switch: it shows the text LeagueEndingText returns, not a k-name,
// so a failure reads in the same words as other users of that function. There is no list of cases
// here to keep in step with the enum, and no fallback with the number.
inline void PrintTo(LeagueEnding value, std::ostream* os) { *os << LeagueEndingText(value); }

inline void PrintTo(OpArrival value, std::ostream* os) {
  switch (value) {
    case OpArrival::kAboutItsGame: *os << "kAboutItsGame"; return;
    case OpArrival::kMakesItsGame: *os << "kMakesItsGame"; return;
    case OpArrival::kWithKeptJoined: *os << "kWithKeptJoined"; return;
    case OpArrival::kWithOfferInEnding: *os << "kWithOfferInEnding"; return;
    case OpArrival::kEveryGame: *os << "kEveryGame"; return;
    case OpArrival::kForTheLeague: *os << "kForTheLeague"; return;
    case OpArrival::kAsksForResults: *os << "kAsksForResults"; return;
  }
  *os << "OpArrival(" << static_cast<int>(value) << ")";
}

// kWaiting stands in LeagueState and ProbeAnswer as well, so read it together with the name of the
// value that was compared.
inline void PrintTo(HandledKind value, std::ostream* os) {
  switch (value) {
    case HandledKind::kDone: *os << "kDone"; return;
    case HandledKind::kWaiting: *os << "kWaiting"; return;
    case HandledKind::kStuck: *os << "kStuck"; return;
  }
  *os << "HandledKind(" << static_cast<int>(value) << ")";
}

// kNone is the value for no refusal, so it is what a test of an accepted packet expects, and the
// failing side then names the reason. kBadValue is also a SettingVerdict, where it concerns a
// setting and not a packet.
inline void PrintTo(PacketRefusal value, std::ostream* os) {
  switch (value) {
    case PacketRefusal::kNone: *os << "kNone"; return;
    case PacketRefusal::kTooLong: *os << "kTooLong"; return;
    case PacketRefusal::kNotAPacket: *os << "kNotAPacket"; return;
    case PacketRefusal::kTruncated: *os << "kTruncated"; return;
    case PacketRefusal::kMalformedLine: *os << "kMalformedLine"; return;
    case PacketRefusal::kUnexpectedLine: *os << "kUnexpectedLine"; return;
    case PacketRefusal::kBadValue: *os << "kBadValue"; return;
    case PacketRefusal::kInconsistent: *os << "kInconsistent"; return;
    case PacketRefusal::kWrongLeague: *os << "kWrongLeague"; return;
    case PacketRefusal::kNotForUs: *os << "kNotForUs"; return;
    case PacketRefusal::kUnknownSender: *os << "kUnknownSender"; return;
    case PacketRefusal::kBadSignature: *os << "kBadSignature"; return;
    case PacketRefusal::kForeignOrigin: *os << "kForeignOrigin"; return;
  }
  *os << "PacketRefusal(" << static_cast<int>(value) << ")";
}

inline void PrintTo(SequenceVerdict value, std::ostream* os) {
  switch (value) {
    case SequenceVerdict::kNext: *os << "kNext"; return;
    case SequenceVerdict::kAlreadyApplied: *os << "kAlreadyApplied"; return;
    case SequenceVerdict::kEarly: *os << "kEarly"; return;
  }
  *os << "SequenceVerdict(" << static_cast<int>(value) << ")";
}

inline void PrintTo(ArchiveOutcome value, std::ostream* os) {
  switch (value) {
    case ArchiveOutcome::kArchived: *os << "kArchived"; return;
    case ArchiveOutcome::kKept: *os << "kKept"; return;
  }
  *os << "ArchiveOutcome(" << static_cast<int>(value) << ")";
}

inline void PrintTo(ApplyVerdict value, std::ostream* os) {
  switch (value) {
    case ApplyVerdict::kApplied: *os << "kApplied"; return;
    case ApplyVerdict::kHeld: *os << "kHeld"; return;
    case ApplyVerdict::kRefused: *os << "kRefused"; return;
    case ApplyVerdict::kNotOurs: *os << "kNotOurs"; return;
  }
  *os << "ApplyVerdict(" << static_cast<int>(value) << ")";
}

// Shares kWin, kDefault, kDraw and kTime with ResultKind further down. The two differ in the
// remaining name: this enum has kNone, ResultKind has kRename.
inline void PrintTo(ScoreLine value, std::ostream* os) {
  switch (value) {
    case ScoreLine::kNone: *os << "kNone"; return;
    case ScoreLine::kWin: *os << "kWin"; return;
    case ScoreLine::kDefault: *os << "kDefault"; return;
    case ScoreLine::kDraw: *os << "kDraw"; return;
    case ScoreLine::kTime: *os << "kTime"; return;
  }
  *os << "ScoreLine(" << static_cast<int>(value) << ")";
}

inline void PrintTo(StartOutcome value, std::ostream* os) {
  switch (value) {
    case StartOutcome::kReady: *os << "kReady"; return;
    case StartOutcome::kNoConfiguration: *os << "kNoConfiguration"; return;
    case StartOutcome::kUnwritable: *os << "kUnwritable"; return;
  }
  *os << "StartOutcome(" << static_cast<int>(value) << ")";
}

inline void PrintTo(TimerEvent value, std::ostream* os) {
  switch (value) {
    case TimerEvent::kNone: *os << "kNone"; return;
    case TimerEvent::kTimeWarning: *os << "kTimeWarning"; return;
    case TimerEvent::kTimeUp: *os << "kTimeUp"; return;
    case TimerEvent::kIdleWarning: *os << "kIdleWarning"; return;
    case TimerEvent::kIdleUp: *os << "kIdleUp"; return;
  }
  *os << "TimerEvent(" << static_cast<int>(value) << ")";
}

// For an enum nested in a class the lookup uses the namespace around that class, so an overload in
// marvolen is found for CallerLine::Wait too. The fallback spells out the class, as in
// "CallerLine::Wait(9)", since Wait alone would not say whose it is.
inline void PrintTo(CallerLine::Wait value, std::ostream* os) {
  switch (value) {
    case CallerLine::Wait::kInput: *os << "kInput"; return;
    case CallerLine::Wait::kTimeout: *os << "kTimeout"; return;
    case CallerLine::Wait::kHangUp: *os << "kHangUp"; return;
  }
  *os << "CallerLine::Wait(" << static_cast<int>(value) << ")";
}

inline void PrintTo(CallerLine::Sent value, std::ostream* os) {
  switch (value) {
    case CallerLine::Sent::kAll: *os << "kAll"; return;
    case CallerLine::Sent::kDropped: *os << "kDropped"; return;
    case CallerLine::Sent::kStalled: *os << "kStalled"; return;
    case CallerLine::Sent::kTooSlow: *os << "kTooSlow"; return;
    case CallerLine::Sent::kTimeUp: *os << "kTimeUp"; return;
  }
  *os << "CallerLine::Sent(" << static_cast<int>(value) << ")";
}

// kCp437 and kUtf8 occur in four enums printed here: CharsetChoice, ProbeAnswer, Charset and
// ScriptedTerminal::Shows. The remaining names differ, so a failure that shows kAskTerminal,
// kNoAnswer, kDetect or kSilent already gives the enum away, while kUtf8 does not.
inline void PrintTo(CharsetChoice value, std::ostream* os) {
  switch (value) {
    case CharsetChoice::kCp437: *os << "kCp437"; return;
    case CharsetChoice::kUtf8: *os << "kUtf8"; return;
    case CharsetChoice::kAskTerminal: *os << "kAskTerminal"; return;
  }
  *os << "CharsetChoice(" << static_cast<int>(value) << ")";
}

inline void PrintTo(ProbeAnswer value, std::ostream* os) {
  switch (value) {
    case ProbeAnswer::kWaiting: *os << "kWaiting"; return;
    case ProbeAnswer::kUtf8: *os << "kUtf8"; return;
    case ProbeAnswer::kCp437: *os << "kCp437"; return;
    case ProbeAnswer::kNoAnswer: *os << "kNoAnswer"; return;
  }
  *os << "ProbeAnswer(" << static_cast<int>(value) << ")";
}

inline void PrintTo(DropFormat value, std::ostream* os) {
  switch (value) {
    case DropFormat::kUnknown: *os << "kUnknown"; return;
    case DropFormat::kDoor32: *os << "kDoor32"; return;
    case DropFormat::kDoorSys: *os << "kDoorSys"; return;
    case DropFormat::kDorinfo: *os << "kDorinfo"; return;
    case DropFormat::kChainTxt: *os << "kChainTxt"; return;
    case DropFormat::kBbsDev: *os << "kBbsDev"; return;
  }
  *os << "DropFormat(" << static_cast<int>(value) << ")";
}

// PrintTo for Key calls this overload directly, so it has to be declared above that function.
// Ordinary code that is not a template sees only the overloads declared before the call.
inline void PrintTo(KeyKind value, std::ostream* os) {
  switch (value) {
    case KeyKind::kChar: *os << "kChar"; return;
    case KeyKind::kEnter: *os << "kEnter"; return;
    case KeyKind::kBackspace: *os << "kBackspace"; return;
  }
  *os << "KeyKind(" << static_cast<int>(value) << ")";
}

inline void PrintTo(Decoded value, std::ostream* os) {
  switch (value) {
    case Decoded::kKey: *os << "kKey"; return;
    case Decoded::kNeedMore: *os << "kNeedMore"; return;
    case Decoded::kNotAKey: *os << "kNotAKey"; return;
  }
  *os << "Decoded(" << static_cast<int>(value) << ")";
}

// kCount has its case like the others because -Wswitch asks for each enumerator whatever its use.
// Leaving it out as not being a state of its own would raise the same warning as a forgotten
// state.
inline void PrintTo(KeyDecoder::State value, std::ostream* os) {
  switch (value) {
    case KeyDecoder::State::kGround: *os << "kGround"; return;
    case KeyDecoder::State::kAfterCr: *os << "kAfterCr"; return;
    case KeyDecoder::State::kEscape: *os << "kEscape"; return;
    case KeyDecoder::State::kEscapeInter: *os << "kEscapeInter"; return;
    case KeyDecoder::State::kCsi: *os << "kCsi"; return;
    case KeyDecoder::State::kSs3: *os << "kSs3"; return;
    case KeyDecoder::State::kString: *os << "kString"; return;
    case KeyDecoder::State::kStringEscape: *os << "kStringEscape"; return;
    case KeyDecoder::State::kUtf8: *os << "kUtf8"; return;
    case KeyDecoder::State::kCount: *os << "kCount"; return;
  }
  *os << "KeyDecoder::State(" << static_cast<int>(value) << ")";
}

inline void PrintTo(Charset value, std::ostream* os) {
  switch (value) {
    case Charset::kAuto: *os << "kAuto"; return;
    case Charset::kCp437: *os << "kCp437"; return;
    case Charset::kUtf8: *os << "kUtf8"; return;
    case Charset::kDetect: *os << "kDetect"; return;
  }
  *os << "Charset(" << static_cast<int>(value) << ")";
}

inline void PrintTo(OutputWriter::Encoding value, std::ostream* os) {
  switch (value) {
    case OutputWriter::Encoding::kCareful: *os << "kCareful"; return;
    case OutputWriter::Encoding::kClassic: *os << "kClassic"; return;
  }
  *os << "OutputWriter::Encoding(" << static_cast<int>(value) << ")";
}

inline void PrintTo(ScriptedTerminal::Shows value, std::ostream* os) {
  switch (value) {
    case ScriptedTerminal::Shows::kUtf8: *os << "kUtf8"; return;
    case ScriptedTerminal::Shows::kCp437: *os << "kCp437"; return;
    case ScriptedTerminal::Shows::kSilent: *os << "kSilent"; return;
  }
  *os << "ScriptedTerminal::Shows(" << static_cast<int>(value) << ")";
}

inline void PrintTo(EventKind value, std::ostream* os) {
  switch (value) {
    case EventKind::kText: *os << "kText"; return;
    case EventKind::kLine: *os << "kLine"; return;
    case EventKind::kPrompt: *os << "kPrompt"; return;
    case EventKind::kRead: *os << "kRead"; return;
    case EventKind::kMore: *os << "kMore"; return;
    case EventKind::kWaitKey: *os << "kWaitKey"; return;
    case EventKind::kPoll: *os << "kPoll"; return;
    case EventKind::kPause: *os << "kPause"; return;
    case EventKind::kClear: *os << "kClear"; return;
    case EventKind::kHangUp: *os << "kHangUp"; return;
    case EventKind::kExit: *os << "kExit"; return;
  }
  *os << "EventKind(" << static_cast<int>(value) << ")";
}

inline void PrintTo(LockKind value, std::ostream* os) {
  switch (value) {
    case LockKind::kShared: *os << "kShared"; return;
    case LockKind::kExclusive: *os << "kExclusive"; return;
  }
  *os << "LockKind(" << static_cast<int>(value) << ")";
}

inline void PrintTo(OpenMode value, std::ostream* os) {
  switch (value) {
    case OpenMode::kRead: *os << "kRead"; return;
    case OpenMode::kReadWrite: *os << "kReadWrite"; return;
    case OpenMode::kCreate: *os << "kCreate"; return;
  }
  *os << "OpenMode(" << static_cast<int>(value) << ")";
}

inline void PrintTo(BulletinFile value, std::ostream* os) {
  switch (value) {
    case BulletinFile::kAscii: *os << "kAscii"; return;
    case BulletinFile::kAnsi: *os << "kAnsi"; return;
    case BulletinFile::kPage: *os << "kPage"; return;
  }
  *os << "BulletinFile(" << static_cast<int>(value) << ")";
}

// Several words come back in neighbouring enums: kDrawn is also a GameResult, and kTime is also a
// ScoreLine and a ResultKind. The similar kTimeLost belongs to GameResult and PacketOp, not to
// this enum, so an expectation must use the spelling of its own type.
inline void PrintTo(EndingWord value, std::ostream* os) {
  switch (value) {
    case EndingWord::kOffer: *os << "kOffer"; return;
    case EndingWord::kDeclined: *os << "kDeclined"; return;
    case EndingWord::kTold: *os << "kTold"; return;
    case EndingWord::kDrawn: *os << "kDrawn"; return;
    case EndingWord::kTime: *os << "kTime"; return;
    case EndingWord::kWon: *os << "kWon"; return;
    case EndingWord::kGaveUp: *os << "kGaveUp"; return;
    case EndingWord::kBlocked: *os << "kBlocked"; return;
  }
  *os << "EndingWord(" << static_cast<int>(value) << ")";
}

inline void PrintTo(ResultKind value, std::ostream* os) {
  switch (value) {
    case ResultKind::kWin: *os << "kWin"; return;
    case ResultKind::kDefault: *os << "kDefault"; return;
    case ResultKind::kDraw: *os << "kDraw"; return;
    case ResultKind::kTime: *os << "kTime"; return;
    case ResultKind::kRename: *os << "kRename"; return;
  }
  *os << "ResultKind(" << static_cast<int>(value) << ")";
}

inline void PrintTo(ScoreboardLine value, std::ostream* os) {
  switch (value) {
    case ScoreboardLine::kResult: *os << "kResult"; return;
    case ScoreboardLine::kSeparator: *os << "kSeparator"; return;
    case ScoreboardLine::kBlank: *os << "kBlank"; return;
    case ScoreboardLine::kTorn: *os << "kTorn"; return;
  }
  *os << "ScoreboardLine(" << static_cast<int>(value) << ")";
}

inline void PrintTo(GameResult value, std::ostream* os) {
  switch (value) {
    case GameResult::kClassic: *os << "kClassic"; return;
    case GameResult::kDrawn: *os << "kDrawn"; return;
    case GameResult::kTimeLost: *os << "kTimeLost"; return;
  }
  *os << "GameResult(" << static_cast<int>(value) << ")";
}

// HistoryTurn carries this value in its Kind field, and the struct's printer shows it from there.
// DoorGiveUp sets kGiveUp, so the line it appends to a game's history differs from a move's line
// in this field as well as in having no path.
inline void PrintTo(TurnKind value, std::ostream* os) {
  switch (value) {
    case TurnKind::kMove: *os << "kMove"; return;
    case TurnKind::kGiveUp: *os << "kGiveUp"; return;
    case TurnKind::kEvent: *os << "kEvent"; return;
  }
  *os << "TurnKind(" << static_cast<int>(value) << ")";
}

inline void PrintTo(HistoryAppend value, std::ostream* os) {
  switch (value) {
    case HistoryAppend::kAppended: *os << "kAppended"; return;
    case HistoryAppend::kForeign: *os << "kForeign"; return;
  }
  *os << "HistoryAppend(" << static_cast<int>(value) << ")";
}

inline void PrintTo(GamePurpose value, std::ostream* os) {
  switch (value) {
    case GamePurpose::kPlay: *os << "kPlay"; return;
    case GamePurpose::kView: *os << "kView"; return;
    case GamePurpose::kCreate: *os << "kCreate"; return;
  }
  *os << "GamePurpose(" << static_cast<int>(value) << ")";
}

inline void PrintTo(LeagueSent value, std::ostream* os) {
  switch (value) {
    case LeagueSent::kNothing: *os << "kNothing"; return;
    case LeagueSent::kSent: *os << "kSent"; return;
    case LeagueSent::kFailed: *os << "kFailed"; return;
  }
  *os << "LeagueSent(" << static_cast<int>(value) << ")";
}

// kMenu and kPrompt are shared with Next, and kMoveMade with MoveOutcome. The three are separate
// types that a comparison cannot mix, though their printed words are the same.
inline void PrintTo(OptionOutcome value, std::ostream* os) {
  switch (value) {
    case OptionOutcome::kMenu: *os << "kMenu"; return;
    case OptionOutcome::kPrompt: *os << "kPrompt"; return;
    case OptionOutcome::kMoveMade: *os << "kMoveMade"; return;
  }
  *os << "OptionOutcome(" << static_cast<int>(value) << ")";
}

inline void PrintTo(MoveOutcome value, std::ostream* os) {
  switch (value) {
    case MoveOutcome::kMoveMade: *os << "kMoveMade"; return;
    case MoveOutcome::kBackToOptions: *os << "kBackToOptions"; return;
  }
  *os << "MoveOutcome(" << static_cast<int>(value) << ")";
}

// For a move kNone means that the rules allow it: AnyMove skips a step or jump whose verdict is
// anything else, and DoorMove stops without writing when PlayPath refuses. A test of an illegal
// move that fails with kNone therefore saw the move accepted.
inline void PrintTo(Refusal value, std::ostream* os) {
  switch (value) {
    case Refusal::kNone: *os << "kNone"; return;
    case Refusal::kBadSquare: *os << "kBadSquare"; return;
    case Refusal::kNotYours: *os << "kNotYours"; return;
    case Refusal::kBackwards: *os << "kBackwards"; return;
    case Refusal::kJumpsOwnPiece: *os << "kJumpsOwnPiece"; return;
    case Refusal::kJumpsNothing: *os << "kJumpsNothing"; return;
    case Refusal::kNotAJump: *os << "kNotAJump"; return;
  }
  *os << "Refusal(" << static_cast<int>(value) << ")";
}

inline void PrintTo(PageReadFailure value, std::ostream* os) {
  switch (value) {
    case PageReadFailure::kSkip: *os << "kSkip"; return;
    case PageReadFailure::kStop: *os << "kStop"; return;
  }
  *os << "PageReadFailure(" << static_cast<int>(value) << ")";
}

inline void PrintTo(HallOfFameLayout value, std::ostream* os) {
  switch (value) {
    case HallOfFameLayout::kDoorAscii: *os << "kDoorAscii"; return;
    case HallOfFameLayout::kDoorAnsi: *os << "kDoorAnsi"; return;
    case HallOfFameLayout::kMaintenanceAscii: *os << "kMaintenanceAscii"; return;
    case HallOfFameLayout::kMaintenanceAnsi: *os << "kMaintenanceAnsi"; return;
  }
  *os << "HallOfFameLayout(" << static_cast<int>(value) << ")";
}

inline void PrintTo(Next value, std::ostream* os) {
  switch (value) {
    case Next::kMenu: *os << "kMenu"; return;
    case Next::kPrompt: *os << "kPrompt"; return;
  }
  *os << "Next(" << static_cast<int>(value) << ")";
}

inline void PrintTo(GameOpen value, std::ostream* os) {
  switch (value) {
    case GameOpen::kOpen: *os << "kOpen"; return;
    case GameOpen::kMissing: *os << "kMissing"; return;
    case GameOpen::kBusy: *os << "kBusy"; return;
  }
  *os << "GameOpen(" << static_cast<int>(value) << ")";
}

// kMissing is a kind like the others here, so a path with nothing at it still prints a word.
// GameOpen uses the same word for a game.
inline void PrintTo(FileKind value, std::ostream* os) {
  switch (value) {
    case FileKind::kMissing: *os << "kMissing"; return;
    case FileKind::kPlain: *os << "kPlain"; return;
    case FileKind::kLink: *os << "kLink"; return;
    case FileKind::kDirectory: *os << "kDirectory"; return;
    case FileKind::kFifo: *os << "kFifo"; return;
    case FileKind::kDevice: *os << "kDevice"; return;
    case FileKind::kSocket: *os << "kSocket"; return;
  }
  *os << "FileKind(" << static_cast<int>(value) << ")";
}

// Structs, each as {field: value, ...}; strings and optionals as GoogleTest prints them.

inline void PrintTo(const Date& date, std::ostream* os) {
  *os << date.month << '-' << date.day << '-' << date.year;
}

// The numbers go out without leading zeros, so five past nine in the morning prints as 9:5:0.
// Don't compare this output with the stored text form of a time, which pads its parts as in
// "09:00:00".
inline void PrintTo(const TimeOfDay& time, std::ostream* os) {
  *os << time.hour << ':' << time.minute << ':' << time.second;
}

// Calls the two printers above instead of PrintToString, which writes straight into the same
// stream without building strings in between. Nine o'clock on the first of December 2026 comes out
// as "12-1-2026 9:0:0".
inline void PrintTo(const DateTime& moment, std::ostream* os) {
  PrintTo(moment.date, os);
  *os << ' ';
  PrintTo(moment.time, os);
}

// The usual FidoNet notation, zone:net/node, for example 21:1/102. It has no braces or field
// names, so an address stays readable inside the larger structs that contain several of them.
inline void PrintTo(const FtnAddress& address, std::ostream* os) {
  *os << address.zone << ':' << address.net << '/' << address.node;
}

// Writes the home board's address and then the serial, which gives the same form that
// ParseLeagueGameId accepts: home 21:1/101 with serial 17 prints as 21:1/101#17. An id can thus be
// copied from a failure into a test.
inline void PrintTo(const LeagueGameId& id, std::ostream* os) {
  PrintTo(id.home, os);
  *os << '#' << id.serial;
}

// PrintToString puts the detail in quotes and escapes control characters, so an empty detail, a
// blank at its end or a line break can be seen. Streaming the string directly would hide the first
// two and let the third split the message.
inline void PrintTo(const Error& error, std::ostream* os) {
  *os << "{number: " << error.number << ", detail: " << ::testing::PrintToString(error.detail)
      << "}";
}

// error() is asked for only after ok() has said no, because a successful status has no error to
// show. A failure prints just as the Error would, with its number and detail, which is usually
// what explains an EXPECT_TRUE or EXPECT_EQ on a status.
inline void PrintTo(const Status& status, std::ostream* os) {
  if (status.ok()) {
    *os << "Ok";
  } else {
    PrintTo(status.error(), os);
  }
}

// Shows the square by the name SquareName gives it instead of by column and row. Because
// GoogleTest prints a container element by element, a path held as a vector of squares, such as
// the one in HistoryTurn, appears as a list of these names.
inline void PrintTo(const Square& square, std::ostream* os) { *os << SquareName(square); }

// Prints the kind, and the character only for kChar, as ch is of interest for that kind alone. The
// cast makes it a number: the letter A reads "kChar 65", and a control character appears as its
// code instead of acting on the terminal. Enter reads just "kEnter".
inline void PrintTo(const Key& key, std::ostream* os) {
  PrintTo(key.kind, os);
  if (key.kind == KeyKind::kChar) *os << ' ' << static_cast<int>(key.ch);
}

// Row A (the top) first, each row's squares from column 0: 0 empty, 1/2 WHITE man/king, -1/-2
// BLUE man/king.
inline void PrintTo(const Board& board, std::ostream* os) {
  *os << "{";
  // Counts down because row 7 is the top of the board, so the text follows the board from top to
  // bottom. The rows share one line, each led by its letter.
  for (int row = 7; row >= 0; --row) {
    *os << RowLetter(row) << ":";
    // at() takes the column first and the row second; swapping them would print the board mirrored
    // along a diagonal. With blue men on columns 1, 3, 5 and 7 of the top row and the rest of it
    // empty, this gives "A: 0 -1 0 -1 0 -1 0 -1".
    for (int column = 0; column < 8; ++column) *os << ' ' << board.at(column, row);
    // Row 0 is the last one printed and gets no bar after it, so the eight rows are parted by
    // seven bars.
    if (row > 0) *os << " | ";
  }
  *os << "}";
}

// Reserved is cast to int so that it prints as a number even if its type is character-sized, where
// a zero would otherwise put an invisible byte into the output. The board comes last because it is
// by far the longest part, which keeps the names and counters together at the front. Note that
// player 2's message stands before player 1's.
inline void PrintTo(const GameRecord& game, std::ostream* os) {
  *os << "{Player1Name: " << ::testing::PrintToString(game.Player1Name)
      << ", Player2Name: " << ::testing::PrintToString(game.Player2Name)
      << ", Reserved: " << static_cast<int>(game.Reserved) << ", Turn: " << game.Turn
      << ", Player1Pieces: " << game.Player1Pieces << ", Player2Pieces: " << game.Player2Pieces
      << ", GameOver: " << game.GameOver << ", MoveCount: " << game.MoveCount
      << ", Player2Message: " << ::testing::PrintToString(game.Player2Message)
      << ", Player1Message: " << ::testing::PrintToString(game.Player1Message)
      << ", LastMoveTime: " << ::testing::PrintToString(game.LastMoveTime)
      << ", board: " << ::testing::PrintToString(game.board) << "}";
}

// A member streamed directly follows the stream's own format: a bool appears as 1 or 0, not as the
// yes or no of the INI file. The same goes for the flags in the settings printers below.
inline void PrintTo(const HistorySettings& history, std::ostream* os) {
  *os << "{keep: " << history.keep << ", archive: " << ::testing::PrintToString(history.archive)
      << "}";
}

inline void PrintTo(const WebSettings& web, std::ostream* os) {
  *os << "{html_bulletin: " << ::testing::PrintToString(web.html_bulletin)
      << ", refresh: " << web.refresh << "}";
}

inline void PrintTo(const RulesSettings& rules, std::ostream* os) {
  *os << "{draw_offers: " << rules.draw_offers << ", days_per_move: " << rules.days_per_move
      << ", no_move_loses: " << rules.no_move_loses
      << ", keep_move_on_hangup: " << rules.keep_move_on_hangup << "}";
}

inline void PrintTo(const ComputerSettings& computer, std::ostream* os) {
  *os << "{level: " << computer.level << ", answer_pages: " << computer.answer_pages << "}";
}

// The secret by its length only: a test's output is no place for it either.
inline void PrintTo(const InterBbsLink& link, std::ostream* os) {
  *os << "{address: " << ::testing::PrintToString(link.address) << ", secret: ("
      << link.secret.size() << " characters)}";
}

// The links are printed through the overload above, which gives a secret's length in place of its
// text, so a whole settings object can appear in a failure. Never stream link.secret here
// directly. For nodes 101 and 102, LinkSecret makes a secret of 18 characters, and the link shows
// "(18 characters)". relay goes through PrintToString because it can be unset as well as yes or
// no, and the output must keep those three cases apart.
inline void PrintTo(const InterBbsSettings& interbbs, std::ostream* os) {
  *os << "{league: " << ::testing::PrintToString(interbbs.league)
      << ", address: " << ::testing::PrintToString(interbbs.address)
      << ", links: " << ::testing::PrintToString(interbbs.links)
      << ", hub: " << ::testing::PrintToString(interbbs.hub)
      << ", relay: " << ::testing::PrintToString(interbbs.relay)
      << ", outbound: " << ::testing::PrintToString(interbbs.outbound)
      << ", inbound: " << ::testing::PrintToString(interbbs.inbound) << "}";
}

// This links is a single value of its own and has nothing to do with the list of the same name in
// InterBbsSettings, so it is streamed directly.
inline void PrintTo(const FilesSettings& files, std::ostream* os) {
  *os << "{links: " << files.links << "}";
}

// Each member is one group of settings with its own overload above, and the result is braces
// within braces. A new group needs an overload of its own before this function as well as a line
// here; without the overload GoogleTest has no field names to show for it.
inline void PrintTo(const ExtensionSettings& settings, std::ostream* os) {
  *os << "{history: " << ::testing::PrintToString(settings.history)
      << ", web: " << ::testing::PrintToString(settings.web)
      << ", rules: " << ::testing::PrintToString(settings.rules)
      << ", computer: " << ::testing::PrintToString(settings.computer)
      << ", interbbs: " << ::testing::PrintToString(settings.interbbs)
      << ", files: " << ::testing::PrintToString(settings.files) << "}";
}

// The quotes matter for MoveText: DoorEntry writes "0" for a game without moves but puts a blank
// before any other count, so twelve moves are stored as " 12". Without quotes, that and "12" would
// look alike in a failed comparison.
inline void PrintTo(const IndexEntry& entry, std::ostream* os) {
  *os << "{PlayerOne: " << ::testing::PrintToString(entry.PlayerOne)
      << ", PlayerTwo: " << ::testing::PrintToString(entry.PlayerTwo)
      << ", NextCode: " << ::testing::PrintToString(entry.NextCode)
      << ", MoveText: " << ::testing::PrintToString(entry.MoveText)
      << ", DrawnSide: " << entry.DrawnSide << "}";
}

// Here moves is a number, unlike the MoveText of IndexEntry, so it prints without quotes or a
// leading blank.
inline void PrintTo(const BulletinRow& row, std::ostream* os) {
  *os << "{number: " << row.number << ", player_one: " << ::testing::PrintToString(row.player_one)
      << ", player_two: " << ::testing::PrintToString(row.player_two)
      << ", next_code: " << ::testing::PrintToString(row.next_code) << ", moves: " << row.moves
      << "}";
}

inline void PrintTo(const ScoreboardResult& result, std::ostream* os) {
  *os << "{kind: " << ::testing::PrintToString(result.kind)
      << ", first: " << ::testing::PrintToString(result.first)
      << ", second: " << ::testing::PrintToString(result.second)
      << ", date: " << ::testing::PrintToString(result.date) << ", moves: " << result.moves << "}";
}

// The cast shows the side as a number whatever small type holds it, in keeping with the 1 and 2
// that stand for the players elsewhere.
inline void PrintTo(const ComputerSeat& seat, std::ostream* os) {
  *os << "{side: " << static_cast<int>(seat.side) << ", level: " << seat.level
      << ", name: " << ::testing::PrintToString(seat.name) << "}";
}

// The labels copy the members' spelling, capitals included, so a label from a failure can be
// searched for in the struct's header. Keep them in step when a member is renamed, since the
// compiler does not check the text.
inline void PrintTo(const EndingLine& line, std::ostream* os) {
  *os << "{Word: " << ::testing::PrintToString(line.Word) << ", Side: " << line.Side
      << ", Moves: " << line.Moves << ", Date: " << ::testing::PrintToString(line.Date)
      << ", Time: " << ::testing::PrintToString(line.Time) << ", From: " << line.From
      << ", Path: " << ::testing::PrintToString(line.Path) << "}";
}

inline void PrintTo(const GameEnding& ending, std::ostream* os) {
  *os << "{OfferBy: " << ending.OfferBy << ", DeclinedFor: " << ending.DeclinedFor
      << ", Result: " << ::testing::PrintToString(ending.Result)
      << ", ResultSide: " << ending.ResultSide << ", BadLines: " << ending.BadLines
      << ", Foreign: " << ending.Foreign
      << ", Unsaved: " << ::testing::PrintToString(ending.Unsaved) << "}";
}

// Kind prints through the TurnKind overload and Path through the one for Square. When side 2 gives
// up by way of DoorGiveUp, the output contains Side: 2, Date: "12-20-2026", Time: "10:00:00" and
// Kind: kGiveUp, with an empty Path.
inline void PrintTo(const HistoryTurn& turn, std::ostream* os) {
  *os << "{Number: " << turn.Number << ", Side: " << turn.Side
      << ", Date: " << ::testing::PrintToString(turn.Date)
      << ", Time: " << ::testing::PrintToString(turn.Time)
      << ", Kind: " << ::testing::PrintToString(turn.Kind)
      << ", Path: " << ::testing::PrintToString(turn.Path)
      << ", Word: " << ::testing::PrintToString(turn.Word) << "}";
}

inline void PrintTo(const IniSetting& setting, std::ostream* os) {
  *os << "{line: " << setting.line << ", section: " << ::testing::PrintToString(setting.section)
      << ", name: " << ::testing::PrintToString(setting.name)
      << ", value: " << ::testing::PrintToString(setting.value) << "}";
}

inline void PrintTo(const IniHeader& header, std::ostream* os) {
  *os << "{line: " << header.line << ", section: " << ::testing::PrintToString(header.section)
      << "}";
}

// The text is the part the parser could not use, so its exact bytes count. PrintToString shows a
// tab or a stray carriage return as an escape such as \t or \r, which plain streaming would leave
// invisible.
inline void PrintTo(const IniMalformedLine& line, std::ostream* os) {
  *os << "{line: " << line.line << ", text: " << ::testing::PrintToString(line.text) << "}";
}

inline void PrintTo(const LeagueSeqMark& mark, std::ostream* os) {
  *os << "{origin: " << ::testing::PrintToString(mark.origin) << ", last: " << mark.last << "}";
}

// The game made by PlayingLeagueGame prints with id: 21:1/101#17, state: kPlaying, remote_side: 2,
// remote_board: "Far BBS" and next_seq: 3. The id and the state use the overloads above; next_seq
// and remote_side are plain numbers.
inline void PrintTo(const LeagueGame& game, std::ostream* os) {
  *os << "{id: " << ::testing::PrintToString(game.id)
      << ", player1: " << ::testing::PrintToString(game.player1)
      << ", state: " << ::testing::PrintToString(game.state)
      << ", remote_side: " << game.remote_side
      << ", remote_player: " << ::testing::PrintToString(game.remote_player)
      << ", remote_board: " << ::testing::PrintToString(game.remote_board)
      << ", remote_address: " << ::testing::PrintToString(game.remote_address)
      << ", lost_player: " << ::testing::PrintToString(game.lost_player)
      << ", next_seq: " << game.next_seq << ", applied: " << ::testing::PrintToString(game.applied)
      << "}";
}

// Prints each field whatever the op, so those that an op does not use show their unset values. A
// turn from DoorMove has dest, side, path and digest filled in, and message only when the player
// left one, while player and board stay as they were; an offer from DoorBegin has player and board
// but no dest. Read op first to know which fields ought to be set.
inline void PrintTo(const Packet& packet, std::ostream* os) {
  *os << "{league: " << ::testing::PrintToString(packet.league)
      << ", origin: " << ::testing::PrintToString(packet.origin)
      << ", dest: " << ::testing::PrintToString(packet.dest)
      << ", from: " << ::testing::PrintToString(packet.from)
      << ", to: " << ::testing::PrintToString(packet.to)
      << ", game: " << ::testing::PrintToString(packet.game) << ", seq: " << packet.seq
      << ", op: " << ::testing::PrintToString(packet.op)
      << ", player: " << ::testing::PrintToString(packet.player)
      << ", board: " << ::testing::PrintToString(packet.board) << ", side: " << packet.side
      << ", path: " << ::testing::PrintToString(packet.path)
      << ", message: " << ::testing::PrintToString(packet.message)
      << ", digest: " << ::testing::PrintToString(packet.digest) << "}";
}

// MoveText and MoveCount are both shown, so a failure reveals whether the text and the number
// agree. Reserved is cast for the same reason as in GameRecord.
inline void PrintTo(const ScanEntry& entry, std::ostream* os) {
  *os << "{number: " << entry.number << ", PlayerOne: " << ::testing::PrintToString(entry.PlayerOne)
      << ", PlayerTwo: " << ::testing::PrintToString(entry.PlayerTwo)
      << ", NextCode: " << ::testing::PrintToString(entry.NextCode)
      << ", FileName: " << ::testing::PrintToString(entry.FileName)
      << ", DeleteMark: " << entry.DeleteMark
      << ", MoveText: " << ::testing::PrintToString(entry.MoveText)
      << ", MoveCount: " << entry.MoveCount << ", Reserved: " << static_cast<int>(entry.Reserved)
      << ", GameOver: " << entry.GameOver << ", Overdue: " << entry.Overdue
      << ", HistoryKept: " << entry.HistoryKept << "}";
}

namespace testing {

// From here on the overloads are in marvolen::testing, the namespace of the test support types,
// where argument-dependent lookup searches for them. This inner namespace is also the reason for
// the leading colons in ::testing::PrintToString above: inside marvolen, a plain testing:: would
// mean marvolen::testing and not GoogleTest.
inline void PrintTo(CrashFileSystem::Syncs value, std::ostream* os) {
  switch (value) {
    case CrashFileSystem::Syncs::kHonoured: *os << "kHonoured"; return;
    case CrashFileSystem::Syncs::kIgnored: *os << "kIgnored"; return;
  }
  *os << "CrashFileSystem::Syncs(" << static_cast<int>(value) << ")";
}

// Similar operations keep separate names in the output, for instance kAppend and kAppendDurably,
// or kReadFile and kReadAt, so a failure tells exactly which call was recorded or expected.
inline void PrintTo(FileOp value, std::ostream* os) {
  switch (value) {
    case FileOp::kReadFile: *os << "kReadFile"; return;
    case FileOp::kAppend: *os << "kAppend"; return;
    case FileOp::kAppendDurably: *os << "kAppendDurably"; return;
    case FileOp::kReplaceFile: *os << "kReplaceFile"; return;
    case FileOp::kOpen: *os << "kOpen"; return;
    case FileOp::kReadAt: *os << "kReadAt"; return;
    case FileOp::kWriteAt: *os << "kWriteAt"; return;
    case FileOp::kSize: *os << "kSize"; return;
    case FileOp::kSync: *os << "kSync"; return;
    case FileOp::kRemove: *os << "kRemove"; return;
    case FileOp::kRename: *os << "kRename"; return;
    case FileOp::kLock: *os << "kLock"; return;
    case FileOp::kSyncDirectory: *os << "kSyncDirectory"; return;
  }
  *os << "FileOp(" << static_cast<int>(value) << ")";
}

inline void PrintTo(FaultKind value, std::ostream* os) {
  switch (value) {
    case FaultKind::kIoError: *os << "kIoError"; return;
    case FaultKind::kDiskFull: *os << "kDiskFull"; return;
    case FaultKind::kShortWrite: *os << "kShortWrite"; return;
  }
  *os << "FaultKind(" << static_cast<int>(value) << ")";
}

// kFailed is also a LeagueSent and kRefused also an ApplyVerdict, so here too the compared
// expression has to say which result is meant.
inline void PrintTo(PollEnd value, std::ostream* os) {
  switch (value) {
    case PollEnd::kDone: *os << "kDone"; return;
    case PollEnd::kRefused: *os << "kRefused"; return;
    case PollEnd::kFailed: *os << "kFailed"; return;
    case PollEnd::kTimedOut: *os << "kTimedOut"; return;
  }
  *os << "PollEnd(" << static_cast<int>(value) << ")";
}

}  // namespace testing
}  // namespace marvolen
