// League play at the door: league games in the listings with the remote player named with his
// board, and the packets a begin, a join and a save write into the links' fileboxes, read back
// as the receiving board reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "door/leaving.h"
#include "interbbs/league_file.h"
#include "interbbs/league_results.h"
#include "interbbs/packet.h"
#include "lobby/begin_game.h"
#include "lobby/game_status.h"
#include "lobby/join_game.h"
#include "lobby/list_games.h"
#include "lobby/view_game.h"
#include "play/make_move.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameInPlay;
using testing::GameOnDisk;
using testing::NewGame;
using testing::SessionFixture;
using testing::WriteGame;
using testing::WriteIndex;

// Written 21:1/101 in the log and 21.1.101 in folder names. The test board is kHere; the other two
// are its links.
constexpr FtnAddress kHere{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};
constexpr FtnAddress kOther{21, 1, 103};
// Each link has a secret of its own, so PacketsFor must be given the one that belongs to the link
// whose box it reads.
const std::string kFarSecret = "far-and-near-secret-1";
const std::string kOtherSecret = "other-and-near-secret";

// This board, 21:1/101, linked to 21:1/102 (Far BBS) and 21:1/103, with a filebox for each.
void LeagueOn(SessionFixture& f) {
  // These settings live in the fixture's context, so they hold for one fixture. A test with two or
  // three fixtures has to call LeagueOn for each, and a test that leaves it out runs with league
  // play off.
  InterBbsSettings& league = f.context.extensions.interbbs;
  league.league = "DRAUGHTNET";
  league.address = kHere;
  league.links = {{kFar, kFarSecret}, {kOther, kOtherSecret}};
  league.outbound = f.dir.File("out");
  league.inbound = f.dir.File("in");
  // The fileboxes must exist before a command runs. The door does not make a missing one: the test
  // that removes a box gets a packet that could not be written.
  std::filesystem::create_directories(f.dir.File("out/21.1.102"));
  std::filesystem::create_directories(f.dir.File("out/21.1.103"));
}

// The packets waiting in a link's filebox, read and verified as that board reads them.
std::vector<Packet> PacketsFor(const SessionFixture& f, const FtnAddress& link,
                               const std::string& secret) {
  // The settings are turned round to the receiving side: the link's own address, and this board as
  // its one link under the shared secret. A packet signed for another link would therefore not
  // read back as accepted here.
  InterBbsSettings reader;
  reader.league = "DRAUGHTNET";
  reader.address = link;
  reader.links = {{kHere, secret}};
  std::vector<Packet> packets;
  const std::string box = f.dir.File("out/" + std::to_string(link.zone) + "." +
                                     std::to_string(link.net) + "." + std::to_string(link.node));
  // A box that does not exist counts as an empty one. Tests that expect no packets should
  // therefore be sure that the box was there.
  if (!std::filesystem::exists(box)) return packets;
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(box)) {
    names.push_back(file.path().filename().string());
  }
  // A directory is listed in no fixed order. The names end in the seq padded with zeros, as in
  // 000000003, so for one game and sender sorting by name gives sending order, which the tests
  // rely on when they index packets[0], packets[1] and so on.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    EXPECT_NE(name[0], '.') << "a temporary file left in the box";
    // The read path is relative to the test folder, hence only the last part of box, such as
    // 21.1.102, is put back behind "out/".
    const PacketReading reading =
        ReadPacket(f.dir.Read("out/" + box.substr(box.rfind('/') + 1) + "/" + name), reader);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the packets. A refused packet is still added, so the count in the test stays
    // meaningful.
    EXPECT_EQ(reading.refusal, PacketRefusal::kNone) << name;
    // The name must follow from the contents alone, so a packet stored under another game's or
    // another seq's name fails here.
    EXPECT_EQ(PacketFileName(reading.packet), name);
    packets.push_back(reading.packet);
  }
  return packets;
}

// A league record with both seats on this board: the remote fields keep their defaults until
// WithRemote fills them in. The serial comes first here but second in the id, so League(7, kHere,
// ...) is the game logged as 21:1/101#7.
LeagueGame League(std::uint32_t serial, const FtnAddress& home, const std::string& player1,
                  LeagueState state) {
  LeagueGame league;
  league.id = LeagueGameId{home, serial};
  league.player1 = player1;
  league.state = state;
  return league;
}

// Works on its own copy and returns it, so calls can be nested around League. The side is 1 or 2,
// the seat played from the other board; a game with both players here has 0.
LeagueGame WithRemote(LeagueGame league, int side, const std::string& player,
                      const std::string& board, const FtnAddress& address) {
  league.remote_side = side;
  league.remote_player = player;
  league.remote_board = board;
  league.remote_address = address;
  return league;
}

// player1 must be the name in the game the number now holds, as ReadLeagueGame is asked for that
// pair. An unreadable or absent record gives an empty LeagueGame after the check, so the callers
// can compare fields without touching an empty optional.
LeagueGame OnDisk(const SessionFixture& f, int number, const std::string& player1) {
  Result<std::optional<LeagueGame>> league = ReadLeagueGame(*f.files, number, player1);
  EXPECT_TRUE(league.ok());
  return league.ok() && *league ? **league : LeagueGame{};
}

// Game 1: the caller's game here against BOB of Far BBS, the caller to move.
void WriteGameAgainstBob(SessionFixture& f) {
  WriteIndex(f.dir, {Entry("JOHN DOE", "BOB", "PL1", "0", 1)});
  WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "BOB"));
  LeagueGame league =
      WithRemote(League(7, kHere, "JOHN DOE", LeagueState::kPlaying), 2, "BOB", "Far BBS", kFar);
  // Two numbers are taken as used, so the next packet of this game must carry seq 3. Tests built
  // on this helper count on from there.
  league.next_seq = 3;
  ASSERT_TRUE(WriteLeagueGame(*f.files, 1, league).ok());
}

// Five games: 1 the caller's against BOB@Far BBS (his move), 2 an offer of ALICE of a board with
// a long name, 3 one whose join the caller lost, 4 a game of this board waiting, 5 a game of
// another board's JOHN DOE against DAVE of this board, player 1 to move.
void WriteFiveGames(SessionFixture& f) {
  // The index holds the plain names only. Which player is remote, and on what board, comes from
  // the league records written below, and game 4 has none because it is not a league game.
  WriteIndex(f.dir, {Entry("JOHN DOE", "BOB", "PL1", " 4", 1), Entry("ALICE", "**", "---"),
                     Entry("ERIN", "JOHN DOE", "---"), Entry("CAROL", "**", "---"),
                     Entry("JOHN DOE", "DAVE", "PL1", " 2")});
  WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "BOB"));
  WriteGame(f.dir, 2, NewGame("ALICE"));
  GameRecord lost = NewGame("ERIN");
  // The caller's name is still in the seat of game 3, as his join put it there. The league state
  // kLost, not the record, says that the seat went to somebody else.
  lost.Player2Name = "JOHN DOE";
  WriteGame(f.dir, 3, lost);
  WriteGame(f.dir, 4, NewGame("CAROL"));
  WriteGame(f.dir, 5, GameInPlay("JOHN DOE", "DAVE"));
  ASSERT_TRUE(WriteLeagueGame(*f.files, 1,
                              WithRemote(League(7, kHere, "JOHN DOE", LeagueState::kPlaying), 2,
                                         "BOB", "Far BBS", kFar))
                  .ok());
  ASSERT_TRUE(WriteLeagueGame(*f.files, 2,
                              WithRemote(League(3, kFar, "ALICE", LeagueState::kWaiting), 1,
                                         "ALICE", "Far BBS of the Seven Seas and Skies", kFar))
                  .ok());
  LeagueGame lost_league =
      WithRemote(League(4, kFar, "ERIN", LeagueState::kLost), 1, "ERIN", "Far BBS", kFar);
  lost_league.lost_player = "JOHN DOE";
  ASSERT_TRUE(WriteLeagueGame(*f.files, 3, lost_league).ok());
  // Player 1 of game 5 has the same name as the fixture's caller but plays from another board. The
  // status, move and listing tests use this to show that a name alone does not make a caller a
  // player.
  ASSERT_TRUE(WriteLeagueGame(*f.files, 5,
                              WithRemote(League(2, kOther, "JOHN DOE", LeagueState::kPlaying), 1,
                                         "JOHN DOE", "Other BBS", kOther))
                  .ok());
  // The commands that list or join games work from the table in the context, so it is loaded once
  // the index file is complete.
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
}

TEST(LeagueDoor, ListingsNameTheRemotePlayerWithHisBoardWithinTheirColumns) {
  SessionFixture f;
  LeagueOn(f);
  WriteFiveGames(f);

  // One key for the wait after the list. Each of the three listings gets a fixture of its own,
  // because Screen keeps adding to what was shown before.
  f.door.Type("");
  ListGamesCommand(f.context);
  const std::string list = f.door.Screen();
  // The player columns start at 5 and 35, the next code at 65, whatever the label's length.
  EXPECT_THAT(list, HasSubstr("\n  1 JOHN DOE                      BOB@Far BBS                   "
                              "PL1     4\n"
                              "  2 ALICE@Far BBS of the Seven Se Needs an Opponent !           "
                              "---    0\n"
                              "  4 CAROL                         Needs an Opponent !           "
                              "---    0\n"
                              "  5 JOHN DOE@Other BBS            DAVE                          "
                              "PL1     2\n"));
  EXPECT_THAT(list, Not(HasSubstr("ERIN")));  // the lost game is this board's no more

  SessionFixture v;
  LeagueOn(v);
  WriteFiveGames(v);
  v.door.Type({"L", ""});
  ViewGameCommand(v.context);
  EXPECT_THAT(v.door.Screen(), HasSubstr("\nGame [ 1 ] is (JOHN DOE) vs. (BOB@Far BBS)\n"
                                         "Game [ 2 ] is (ALICE@Far BBS of the Seven Se) vs. (**)\n"
                                         "Game [ 4 ] is (CAROL) vs. (**)\n"
                                         "Game [ 5 ] is (JOHN DOE@Other BBS) vs. (DAVE)\n"));

  SessionFixture j;
  LeagueOn(j);
  WriteFiveGames(j);
  // Games 1 and 5 are full and game 3 is lost, so the first offer is game 2 and the second is game
  // 4. The "n" moves on to the next game and the "q" stops.
  j.door.Type({"n", "q"});
  JoinGameCommand(j.context);
  EXPECT_EQ(j.door.Screen(),
            "\nJoin Game [ 2 ] against (ALICE@Far BBS of the Seven Se)  [Y]/N/Q ? n\n"
            "\nJoin Game [ 4 ] against (CAROL)  [Y]/N/Q ? q\n");
}

TEST(LeagueDoor, StatusCountsOnlyThisBoardsSeatsAndTellsTheLoserOfAJoinRaceOnce) {
  SessionFixture f;
  LeagueOn(f);
  WriteFiveGames(f);
  f.door.Type("");
  // Game 5 also waits for a JOHN DOE to move, yet only game 1 is named: the seat in game 5 belongs
  // to the remote player.
  ShowGameStatus(f.context, false);
  EXPECT_EQ(f.door.Screen(),
            "\nSearching your present status...\n\n"
            "Yo! It's your move in game: 1, that's it.\n\n"
            "The following games need a Player to get going: 2, 4, and that's it.\n"
            "Sorry!  Another caller got the seat first in the game of ERIN@Far BBS.\n\n");
  // Telling the caller moves the league state from kLost to kDropped on disk. That stored step is
  // what keeps the second call from saying it again.
  EXPECT_EQ(OnDisk(f, 3, "ERIN").state, LeagueState::kDropped);

  // Screen holds the output of both calls, so the length at this point marks where the second one
  // begins.
  const std::size_t told = f.door.Screen().size();
  f.door.Type("");
  ShowGameStatus(f.context, false);
  EXPECT_THAT(f.door.Screen().substr(told), Not(HasSubstr("Sorry!  Another caller")));
}

TEST(LeagueDoor, ACallerIsNeverTakenForTheRemotePlayerOfHisName) {
  SessionFixture f;
  LeagueOn(f);
  WriteFiveGames(f);
  const std::string before = f.dir.Read("MARVOLEN.005");
  f.door.Type({"5"});
  EXPECT_EQ(MakeMoveCommand(f.context), Next::kPrompt);
  EXPECT_THAT(f.door.Screen(), EndsWith("You are not a player in this game!\n"));
  // Being turned away must leave the record byte for byte as it was, with no save on the way out.
  EXPECT_EQ(f.dir.Read("MARVOLEN.005"), before);
}

TEST(LeagueDoor, AMoveIsSentAfterItsSaveWithTheMoversMessage) {
  SessionFixture f;
  LeagueOn(f);
  WriteGameAgainstBob(f);
  // Game 1, a message with the key after it, the move, Enter to leave, and a last key for the
  // notice that the move was sent. Without league play that last entry would not be asked for.
  f.door.Type({"1", "L", "see you at the club", "", "F2-E3", "", ""});
  EXPECT_EQ(MakeMoveCommand(f.context), Next::kMenu);
  EXPECT_THAT(f.door.Transcript(),
              HasSubstr("This will be a Private one-line message for {green}BOB@Far BBS\n"));
  EXPECT_THAT(f.door.Screen(), EndsWith("Saving your game information .\n\n"
                                        "Your move has been sent to BOB@Far BBS.\n"));
  EXPECT_EQ(f.door.Unread(), 0u);

  const GameRecord saved = GameOnDisk(f.dir, 1);
  EXPECT_EQ(saved.MoveCount, 1);
  const std::vector<Packet> packets = PacketsFor(f, kFar, kFarSecret);
  // The message and the move were saved together, so they travel as one kTurn packet and not as
  // two.
  ASSERT_EQ(packets.size(), 1u);
  const Packet& turn = packets[0];
  EXPECT_EQ(turn.op, PacketOp::kTurn);
  EXPECT_EQ(turn.origin, kHere);
  EXPECT_EQ(turn.dest, kFar);
  EXPECT_EQ(turn.game, (LeagueGameId{kHere, 7}));
  EXPECT_EQ(turn.seq, 3u);
  EXPECT_EQ(turn.side, 1);
  EXPECT_EQ(turn.path, "F2-E3");
  EXPECT_EQ(turn.message, "see you at the club");
  // The digest is that of the record after the save, which lets the test tie the packet to what is
  // on disk.
  EXPECT_EQ(turn.digest, RecordDigest(saved));
  // A turn concerns the two boards of the game, so the other link's box stays empty.
  EXPECT_TRUE(PacketsFor(f, kOther, kOtherSecret).empty());
  EXPECT_EQ(OnDisk(f, 1, "JOHN DOE").next_seq, 4u);
  EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"),
              HasSubstr("League turn of game 21:1/101#7 (seq 3) written for 21:1/102\r\n"));
}

TEST(LeagueDoor, AMessageAloneAndAGiveUpEachSendTheirPacket) {
  {
    SessionFixture f;
    LeagueOn(f);
    WriteGameAgainstBob(f);
    f.door.Type({"1", "L", "back next week", "", "", ""});
    MakeMoveCommand(f.context);
    EXPECT_THAT(f.door.Screen(), EndsWith("Your message has been sent to BOB@Far BBS.\n"));
    const std::vector<Packet> packets = PacketsFor(f, kFar, kFarSecret);
    // With no move in the visit the message needs a packet of its own, a kMessage, still from side
    // 1.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].op, PacketOp::kMessage);
    EXPECT_EQ(packets[0].side, 1);
    EXPECT_EQ(packets[0].message, "back next week");
  }
  {
    SessionFixture f;
    LeagueOn(f);
    WriteGameAgainstBob(f);
    // A move and a give-up in one visit. The move is not folded into the give-up: it goes out
    // first with seq 3, the give-up follows with 4 and the result with 5.
    f.door.Type({"1", "F2-E3", "G", "y", ""});
    MakeMoveCommand(f.context);
    EXPECT_THAT(f.door.Screen(), EndsWith("Your give-up has been sent to BOB@Far BBS.\n"));
    const GameRecord saved = GameOnDisk(f.dir, 1);
    EXPECT_EQ(saved.Turn, kTurnGivenUp);
    const std::vector<Packet> packets = PacketsFor(f, kFar, kFarSecret);
    // The turn and the give-up for Far; the game's result, of its home board, for every board.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].op, PacketOp::kTurn);
    EXPECT_EQ(packets[0].seq, 3u);
    EXPECT_NE(packets[0].digest, PlayStateDigest(saved));  // the board after the move alone
    EXPECT_EQ(packets[1].op, PacketOp::kGiveUp);
    EXPECT_EQ(packets[1].seq, 4u);
    EXPECT_EQ(packets[1].side, 1);
    EXPECT_EQ(packets[1].digest, RecordDigest(saved));
    EXPECT_EQ(packets[2].op, PacketOp::kResult);
    EXPECT_EQ(packets[2].seq, 5u);
    // A result is addressed to nobody in particular. One packet with one seq is put into each
    // link's box, so the count moves from 5 to 6 and not by one for each link.
    EXPECT_FALSE(packets[2].dest.has_value());
    EXPECT_EQ(packets[2].ending, LeagueEnding::kDefault);
    // The result names the winner as player and the one who gave up as opponent, whatever seats
    // they had: BOB was player 2.
    EXPECT_EQ(packets[2].player, "BOB");
    EXPECT_EQ(packets[2].board, "Far BBS");
    EXPECT_EQ(packets[2].opponent, "JOHN DOE");
    EXPECT_EQ(packets[2].moves, 0);
    EXPECT_EQ(f.dir.Read("MARVOLEN.LGR"),
              FormatLeagueResultLine(LeagueResultOf(packets[2])) + "\r\n");
    // Every other link gets the result alone.
    const std::vector<Packet> others = PacketsFor(f, kOther, kOtherSecret);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].op, PacketOp::kResult);
    EXPECT_EQ(others[0].seq, 5u);
    const LeagueGame league = OnDisk(f, 1, "JOHN DOE");
    EXPECT_EQ(league.state, LeagueState::kEnded);
    EXPECT_EQ(league.next_seq, 6u);
    EXPECT_EQ(f.dir.Read("MARVOLEN.SCR"),
              "BOB@Far BBS won the game Vs. JOHN DOE by default on 12-20-2026\r\n-----\r\n");
  }
}

// A game whose home is another board, ended at this board's door: the home board tells the
// league its result once the give-up reaches it; this board sends the give-up alone.
TEST(LeagueDoor, AGameOfAnotherHomeEndedHereLeavesItsResultToItsHome) {
  SessionFixture f;
  LeagueOn(f);
  // Here the seats are turned round: the remote BOB is player 1 and the caller player 2, with the
  // move. The game id below has kFar as its home, and that decides who announces the result.
  WriteIndex(f.dir, {Entry("BOB", "JOHN DOE", "PL2", "1", 1)});
  GameRecord game = GameInPlay("BOB", "JOHN DOE");
  game.Turn = kTurnPlayer2;
  WriteGame(f.dir, 1, game);
  LeagueGame league =
      WithRemote(League(4, kFar, "BOB", LeagueState::kPlaying), 1, "BOB", "Far BBS", kFar);
  league.next_seq = 2;
  ASSERT_TRUE(WriteLeagueGame(*f.files, 1, league).ok());
  f.door.Type({"1", "G", "Y", ""});
  MakeMoveCommand(f.context);
  EXPECT_THAT(f.door.Screen(), EndsWith("Your give-up has been sent to BOB@Far BBS.\n"));
  const std::vector<Packet> packets = PacketsFor(f, kFar, kFarSecret);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].op, PacketOp::kGiveUp);
  EXPECT_TRUE(PacketsFor(f, kOther, kOtherSecret).empty());
  // The league's result file is not touched either, since no result has been made at this board.
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.LGR"));
}

// A league game has no deadline, so a message stamps the record's time as every save of it
// always has.
TEST(LeagueDoor, WithADeadlineSetAMessageStillStampsALeagueGamesTime) {
  SessionFixture f;
  LeagueOn(f);
  f.context.extensions.rules.days_per_move = 3;
  WriteGameAgainstBob(f);
  // The written record must start with another time. Otherwise the last check would pass even if
  // the message stamped nothing.
  ASSERT_NE(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:00:00");
  f.door.Type({"1", "L", "back next week", "", "", ""});
  MakeMoveCommand(f.context);
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:00:00");
}

TEST(LeagueDoor, APacketThatCannotBeWrittenIsLoggedAndTheMoveStaysSaved) {
  SessionFixture f;
  LeagueOn(f);
  WriteGameAgainstBob(f);
  // The box was made empty by LeagueOn, so a plain remove is enough to make the write to this link
  // fail.
  std::filesystem::remove(f.dir.File("out/21.1.102"));
  f.door.Type({"1", "F2-E3", "", ""});
  MakeMoveCommand(f.context);
  EXPECT_THAT(f.door.Transcript(),
              HasSubstr("Saving your game information .\n\n<alert>{red}Your move is saved, but it "
                        "could not be sent yet: please tell your Sysop.\n<key>"));
  // The save comes before the sending, so a failed packet cannot take the move back.
  EXPECT_EQ(GameOnDisk(f.dir, 1).MoveCount, 1);
  // The seq is used: the other board waits for it, and mvkill --resend sends the kept copy.
  EXPECT_EQ(OnDisk(f, 1, "JOHN DOE").next_seq, 4u);
  // The kept copy lies outside the filebox and its name shows game 7 and seq 3, padded to nine
  // digits. ParsePacket needs no league settings, so the copy can be checked without playing the
  // receiving board.
  const std::string copy = f.dir.Read("interbbs/sent/mv21-1-101_21-1-101-7_000000003.mvp");
  EXPECT_EQ(ParsePacket(copy).refusal, PacketRefusal::kNone);
  EXPECT_EQ(ParsePacket(copy).packet.path, "F2-E3");
  EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"),
              HasSubstr("League turn of game 21:1/101#7 (seq 3) could not be written for "
                        "21:1/102 (error "));
}

TEST(LeagueDoor, BeginOffersTheGameToEveryLinkWhenTheCallerSaysSo) {
  struct Case {
    const char* name;
    bool league_on;
    std::vector<std::string> replies;
    bool offered;
  };
  // The first empty reply is the key wait of the classic begin, the second answers the league
  // question and the third is the key after the notice. Enter at the question counts as yes, while
  // "n" ends the command with no further key.
  const Case cases[] = {
      {"league off: the classic begin", false, {""}, false},
      {"no", true, {"", "n"}, false},
      {"Enter is yes", true, {"", "", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    if (c.league_on) LeagueOn(f);
    for (const std::string& reply : c.replies) f.door.Type(reply);
    EXPECT_EQ(BeginGameCommand(f.context), Next::kMenu);
    EXPECT_EQ(f.door.Unread(), 0u);
    const std::string classic =
        "\nYour name has been added.  Now wait for another user to join your game.\n\n\n"
        "Saving your game information .";
    if (!c.league_on) {
      EXPECT_EQ(f.door.Screen(), classic);
      // With league play off neither league file may appear, so the folder looks as it would
      // without the feature.
      EXPECT_FALSE(f.dir.Exists("MARVOLEN.001.LGE"));
      EXPECT_FALSE(f.dir.Exists("MARVOLEN.LGS"));
      continue;
    }
    const std::string question =
        classic + "\n\nOffer it to the other boards of the DRAUGHTNET league as well (Y/n) ? ";
    if (!c.offered) {
      EXPECT_EQ(f.door.Screen(), question + "n\n");
      // A declined offer leaves a purely local game: no league record is written and no packet is
      // sent.
      EXPECT_FALSE(f.dir.Exists("MARVOLEN.001.LGE"));
      EXPECT_TRUE(PacketsFor(f, kFar, kFarSecret).empty());
      continue;
    }
    EXPECT_EQ(f.door.Screen(), question + "\n\nYour game has been offered to the league.\n");
    const LeagueGame league = OnDisk(f, 1, "JOHN DOE");
    EXPECT_EQ(league.id, (LeagueGameId{kHere, 1}));
    EXPECT_EQ(league.state, LeagueState::kOffered);
    // The offer itself took seq 1, so the game's next packet will be number 2.
    EXPECT_EQ(league.next_seq, 2u);
    // The first element spells out std::pair so that the compiler can work out the list's type;
    // the second can then be plain braces. Both boxes must hold the same undirected offer.
    for (const auto& [link, secret] : {std::pair{kFar, kFarSecret}, {kOther, kOtherSecret}}) {
      const std::vector<Packet> packets = PacketsFor(f, link, secret);
      ASSERT_EQ(packets.size(), 1u);
      EXPECT_EQ(packets[0].op, PacketOp::kOffer);
      EXPECT_EQ(packets[0].dest, std::nullopt);
      EXPECT_EQ(packets[0].seq, 1u);
      EXPECT_EQ(packets[0].player, "JOHN DOE");
      EXPECT_EQ(packets[0].board, "THE TEST BBS");
    }
    EXPECT_EQ(GameOnDisk(f.dir, 1).Player1Name, "JOHN DOE");
  }
}

TEST(LeagueDoor, JoiningAnotherBoardsOfferSendsTheJoinAndWaitsForItsAnswer) {
  SessionFixture f;
  LeagueOn(f);
  WriteFiveGames(f);
  // Game 2 is the first one with a free seat, so "y" takes ALICE's offer and the empty entry
  // answers the key wait.
  f.door.Type({"y", ""});
  EXPECT_EQ(JoinGameCommand(f.context), Next::kMenu);
  EXPECT_EQ(f.door.Screen(),
            "\nJoin Game [ 2 ] against (ALICE@Far BBS of the Seven Se)  [Y]/N/Q ? y\n"
            "\nLoading Game information .\n"
            "Your join has been sent to the home board of ALICE@Far BBS of the Seven Se.\n"
            "The seat is yours when it answers; then wait for the first move.\n\n\n\n"
            "Saving new game information .");
  const GameRecord game = GameOnDisk(f.dir, 2);
  EXPECT_EQ(game.Player2Name, "JOHN DOE");
  EXPECT_EQ(game.Turn, kTurnWaiting);  // nobody moves before the home board's answer
  // The name is in the seat but the next code is still "---", so the index does not yet show the
  // game as being in play.
  EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 2), Entry("ALICE", "JOHN DOE", "---"));
  EXPECT_EQ(OnDisk(f, 2, "ALICE").state, LeagueState::kJoinSent);
  const std::vector<Packet> packets = PacketsFor(f, kFar, kFarSecret);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].op, PacketOp::kJoin);
  EXPECT_EQ(packets[0].dest, kFar);
  // The join carries the id the home board gave the game, serial 3 of kFar. The local number 2
  // means nothing there.
  EXPECT_EQ(packets[0].game, (LeagueGameId{kFar, 3}));
  EXPECT_EQ(packets[0].player, "JOHN DOE");
  EXPECT_EQ(packets[0].board, "THE TEST BBS");

  // Not offered again, not listed as needing a player, and not played before the answer.
  SessionFixture again;
  LeagueOn(again);
  // The copy gives a second caller the same files behind a fresh door and screen. The target
  // folder and its fileboxes exist already, hence the options to overwrite and to go into
  // subfolders.
  std::filesystem::copy(
      f.dir.path(), again.dir.path(),
      std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  // The fixture's own table knows nothing of the copied files, so the index is read again before
  // the join.
  ASSERT_TRUE(LoadGameIndex(*again.files, again.context.table).ok());
  again.context.CallerName = "FRANK FOX";
  // Another caller is needed: for JOHN DOE the game could be left out just because he sits in it
  // himself.
  again.door.Type({"q"});
  JoinGameCommand(again.context);
  EXPECT_THAT(again.door.Screen(), Not(HasSubstr("[ 2 ]")));
  f.door.Type({"2"});
  EXPECT_EQ(MakeMoveCommand(f.context), Next::kPrompt);
  EXPECT_THAT(
      f.door.Screen(),
      EndsWith("Your join waits for the answer of ALICE@Far BBS of the Seven Se's board.\n"));
}

TEST(LeagueDoor, ALocalJoinOfAGameOfferedHereTellsTheLeagueWhoTookTheSeat) {
  SessionFixture f;
  LeagueOn(f);
  WriteIndex(f.dir, {Entry("CAROL", "**", "---")});
  WriteGame(f.dir, 1, NewGame("CAROL"));
  ASSERT_TRUE(WriteLeagueGame(*f.files, 1, League(9, kHere, "CAROL", LeagueState::kOffered)).ok());
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
  f.door.Type({"y", ""});
  JoinGameCommand(f.context);
  EXPECT_THAT(f.door.Screen(),
              HasSubstr("Your name has been added.  Now wait for CAROL to make\n"));
  EXPECT_EQ(GameOnDisk(f.dir, 1).Turn, kTurnPlayer1);
  const LeagueGame league = OnDisk(f, 1, "CAROL");
  // The home board gives its own caller the seat at once, from kOffered to kPlaying. No answer has
  // to be awaited, unlike a join of another board's offer.
  EXPECT_EQ(league.state, LeagueState::kPlaying);
  // Side 0 means that both players are here, so neither name gets a board label.
  EXPECT_EQ(league.remote_side, 0);
  for (const auto& [link, secret] : {std::pair{kFar, kFarSecret}, {kOther, kOtherSecret}}) {
    const std::vector<Packet> packets = PacketsFor(f, link, secret);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].op, PacketOp::kJoined);
    EXPECT_EQ(packets[0].player, "JOHN DOE");
    EXPECT_EQ(packets[0].board, "THE TEST BBS");
    // The address goes with the name and the board, so that the others can tell from which board
    // the seat was taken.
    EXPECT_EQ(packets[0].address, kHere);
  }
}

TEST(LeagueDoor, WithLeaguePlayOffAnotherBoardsOfferIsNotOfferedAndNothingIsWritten) {
  // LeagueOn is left out on purpose. The league records are still on disk, and from them the door
  // knows that game 2 belongs to another board and passes over it, going straight to game 4.
  SessionFixture f;
  WriteFiveGames(f);
  f.door.Type({"n"});
  JoinGameCommand(f.context);
  EXPECT_EQ(f.door.Screen(),
            "\nJoin Game [ 4 ] against (CAROL)  [Y]/N/Q ? n\n\n"
            "No more games left to choose from!\n");
  // The outbound folder is made by LeagueOn and not by the fixture, so its absence shows that the
  // command created nothing there.
  EXPECT_FALSE(std::filesystem::exists(f.dir.File("out")));
}

}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

TEST(LeagueDoor, AGameGivenUpBeforeAnybodyJoinedIsGoneForEveryBoard) {
  SessionFixture f;
  LeagueOn(f);
  WriteIndex(f.dir, {Entry("JOHN DOE", "**", "---")});
  WriteGame(f.dir, 1, NewGame("JOHN DOE"));
  LeagueGame offered = League(5, kHere, "JOHN DOE", LeagueState::kOffered);
  // The state an offer leaves behind: seq 1 is used, and the kGone packet has to come next with 2.
  offered.next_seq = 2;
  ASSERT_TRUE(WriteLeagueGame(*f.files, 1, offered).ok());
  // A message first, then a confirmed give-up, and a key for the notice that the other boards were
  // told.
  f.door.Type({"1", "L", "anyone?", "", "G", "y", ""});
  MakeMoveCommand(f.context);
  EXPECT_THAT(f.door.Screen(), EndsWith("The other boards of the league have been told.\n"));
  for (const auto& [link, secret] : {std::pair{kFar, kFarSecret}, {kOther, kOtherSecret}}) {
    const std::vector<Packet> packets = PacketsFor(f, link, secret);
    ASSERT_EQ(packets.size(), 1u);  // the message had nobody to go to
    EXPECT_EQ(packets[0].op, PacketOp::kGone);
    EXPECT_EQ(packets[0].seq, 2u);
  }
  EXPECT_EQ(OnDisk(f, 1, "JOHN DOE").state, LeagueState::kEnded);
  // Nobody had sat down to win, so the score file gets no entry, unlike the give-up against BOB.
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.SCR"));
}

}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

TEST(LeagueDoor, TheDoorsBulletinNamesRemotePlayersWithinItsNameWidth) {
  SessionFixture f;
  LeagueOn(f);
  WriteFiveGames(f);
  f.config.AsciiBulletin = "MVBULL.ASC";
  // UpdateBulletins is called directly, without a command around it, so the test sets the section
  // itself.
  f.context.section = kSectionQuit;
  // The bulletin's label is shorter than that of the door's list: ALICE@Far BBS of the Seve is 25
  // characters, where the list shows 29.
  UpdateBulletins(f.context);
  const std::string bulletin = f.dir.Read("MVBULL.ASC");
  // Player one from column 5, player two from 34, each cut to 25 as every name of the bulletin.
  EXPECT_THAT(bulletin,
              HasSubstr("\r\n  1 JOHN DOE                     BOB@Far BBS                  "
                        "PL1       4\r\n"
                        "  2 ALICE@Far BBS of the Seve    Needs an opponent !          "
                        "---       0\r\n"
                        "  4 CAROL                        Needs an opponent !          "
                        "---       0\r\n"
                        "  5 JOHN DOE@Other BBS           DAVE                         "
                        "PL1       2\r\n"));
  EXPECT_THAT(bulletin, Not(HasSubstr("ERIN")));
}

}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

// Switching league play off must not lock up a game that was offered earlier. The seat is here, so
// the join goes through and the league state follows it to kPlaying. No packet is written, and the
// log names the reason so the Sysop can see why the league was not told.
TEST(LeagueDoor, AGameOfferedHereIsStillJoinedHereWithLeaguePlayOff) {
  SessionFixture g;
  WriteIndex(g.dir, {Entry("CAROL", "**", "---")});
  WriteGame(g.dir, 1, NewGame("CAROL"));
  ASSERT_TRUE(WriteLeagueGame(*g.files, 1, League(9, kHere, "CAROL", LeagueState::kOffered)).ok());
  ASSERT_TRUE(LoadGameIndex(*g.files, g.context.table).ok());
  g.door.Type({"y", ""});
  JoinGameCommand(g.context);
  EXPECT_EQ(g.door.Unread(), 0u);
  EXPECT_THAT(g.door.Screen(), EndsWith("Saving new game information ."));
  EXPECT_EQ(GameOnDisk(g.dir, 1).Player2Name, "JOHN DOE");
  EXPECT_EQ(OnDisk(g, 1, "CAROL").state, LeagueState::kPlaying);
  EXPECT_THAT(g.dir.Read("MARVOLEN.LOG"),
              HasSubstr("League joined of game 21:1/101#9 not sent: league play is off in "
                        "MARVOLEN.INI\r\n"));
}

}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

// Reading BOB's message clears the caller's old one on this board: BOB's board is told so, and
// the caller, who wrote nothing, is not told of a packet.
TEST(LeagueDoor, AnOldMessageClearedByReadingTheOpponentsIsSentQuietly) {
  SessionFixture f;
  LeagueOn(f);
  WriteGameAgainstBob(f);
  // This overwrites only the game record from WriteGameAgainstBob. The league record stays, still
  // with BOB as the remote player.
  GameRecord game = GameInPlay("JOHN DOE", "BOB");
  game.Player1Message = "my old note";
  game.Player2Message = "your move, John";
  WriteGame(f.dir, 1, game);
  // Game 1, "n" to the question about a reply, and Enter to leave. There is no entry for a key
  // after a notice, and the check for unread input together with the end of the screen proves that
  // no notice came.
  f.door.Type({"1", "n", ""});
  MakeMoveCommand(f.context);
  EXPECT_EQ(f.door.Unread(), 0u);
  EXPECT_THAT(f.door.Screen(), EndsWith("Saving your game information ."));
  EXPECT_EQ(GameOnDisk(f.dir, 1).Player1Message, "**");
  const std::vector<Packet> packets = PacketsFor(f, kFar, kFarSecret);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].op, PacketOp::kMessage);
  // "**" is how the record marks an empty message. It is sent like any other text, so BOB's board
  // replaces the old note with it.
  EXPECT_EQ(packets[0].message, "**");
}

}  // namespace
}  // namespace marvolen
