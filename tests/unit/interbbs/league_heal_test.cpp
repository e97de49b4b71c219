/*
 * Checks how a board recovers when it stops between keeping a copy of a packet and publishing it.
 * The first test asks, one packet at a time, whether the saved game record proves that the
 * packet's change was made. The second runs the whole repair on real folders: kept copies from the
 * league file's next seq onward are either published, with the seq moved past them, or dropped.
 * The record is the judge in both, so a packet goes out only for a change the board really saved.
 */
#include "interbbs/league_heal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/league_games.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};

// A game at the starting position with both seats taken and both message slots empty, which is
// what "**" stands for.
GameRecord Record() {
  GameRecord record;
  SetInitialPosition(record);
  record.Player1Name = "ALICE";
  record.Player2Name = "BOB";
  record.Player1Message = "**";
  record.Player2Message = "**";
  return record;
}

TEST(LeagueHeal, TheRecordShowsWhetherTheSaveOfAPacketHappened) {
  const GameRecord before = Record();
  GameRecord saved = before;
  saved.Player1Message = "Your move";
  GameRecord over = saved;
  over.GameOver = 1;
  // This digest leaves messages out, so it is the same for before and saved. The turn case that
  // must fail therefore takes the digest of over, whose GameOver differs.
  const std::string digest = PlayStateDigest(saved);
  GameRecord free_seat = before;  // a game offered, nobody joined
  free_seat.Player2Name = kEmptySeat;
  const GameRecord& joining = before;  // BOB's join saved, waiting for the home board
  GameRecord joined = before;          // BOB took the seat of a game offered on this board
  joined.Turn = kTurnPlayer1;
  // The record is held by reference, so the records above have to outlive the case list. The last
  // two members have defaults because only the seat cases, offer, join and joined, need them.
  struct Case {
    const char* name;
    PacketOp op;
    int side;
    std::optional<std::string> message;
    std::string digest;
    const GameRecord& record;  // one of the records above
    bool shows;
    LeagueState state = LeagueState::kPlaying;
    const char* player = "";
  };
  // The proof depends on the op: a digest for turn and give-up, the sender's slot for a message,
  // the game-over flag for gone, and the named player in the right seat for join and joined. A
  // message of "**" is proved by an empty slot, so clearing one counts as a change too.
  const std::vector<Case> cases = {
      {"turn, its digest", PacketOp::kTurn, 1, std::nullopt, digest, saved, true},
      {"turn, another digest", PacketOp::kTurn, 1, std::nullopt, PlayStateDigest(over), saved,
       false},
      {"give-up, its digest", PacketOp::kGiveUp, 1, std::nullopt, PlayStateDigest(over), over,
       true},
      {"message in its slot", PacketOp::kMessage, 1, "Your move", "", saved, true},
      {"message, the slot still old", PacketOp::kMessage, 1, "Your move", "", before, false},
      {"message of the other side", PacketOp::kMessage, 2, "Your move", "", saved, false},
      {"message clearing the slot", PacketOp::kMessage, 2, "**", "", saved, true},
      {"gone of a game over", PacketOp::kGone, 0, std::nullopt, "", over, true},
      {"gone of a game in play", PacketOp::kGone, 0, std::nullopt, "", saved, false},
      {"offer, its league file written", PacketOp::kOffer, 0, std::nullopt, "", free_seat, true,
       LeagueState::kOffered, "ALICE"},
      {"join, the seat saved", PacketOp::kJoin, 0, std::nullopt, "", joining, true,
       LeagueState::kWaiting, "BOB"},
      {"join, the seat still free", PacketOp::kJoin, 0, std::nullopt, "", free_seat, false,
       LeagueState::kWaiting, "BOB"},
      {"join, another caller in the seat", PacketOp::kJoin, 0, std::nullopt, "", joining, false,
       LeagueState::kWaiting, "CAROL"},
      {"joined, the seat saved", PacketOp::kJoined, 0, std::nullopt, "", joined, true,
       LeagueState::kOffered, "BOB"},
      {"joined, the seat still free", PacketOp::kJoined, 0, std::nullopt, "", free_seat, false,
       LeagueState::kOffered, "BOB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Packet packet;
    packet.op = c.op;
    packet.side = c.side;
    packet.message = c.message;
    packet.digest = c.digest;
    packet.player = c.player;
    // Only the state is set, as the cases vary nothing else about the league game.
    LeagueGame league;
    league.state = c.state;
    EXPECT_EQ(RecordShowsSend(c.record, league, packet), c.shows);
  }
}

// A visit's turn and give-up kept in interbbs/sent/ at the league file's next seq, and the record
// as a kill left it: with the give-up saved both are published and the seq advanced; with the save
// not made both are dropped and the league file stays as it is.
TEST(LeagueHeal, AKeptVisitIsPublishedWhenSavedAndDroppedWhenNot) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "not saved");
    // Made anew for each pass, so files published in the first can't be counted in the second.
    TempDir dir;
    std::filesystem::create_directories(dir.File("interbbs/sent"));
    // The outbound folder for the far board is named after its address, 21:1/102, with dots.
    std::filesystem::create_directories(dir.File("out/21.1.102"));
    InterBbsSettings settings;
    settings.league = "DRAUGHTNET";
    settings.address = kNear;
    settings.links = {{kFar, "near-and-far-secret"}};
    settings.outbound = dir.File("out");
    const OpenDirectory open = [](const std::string& path) { return MakePosixFileSystem(path); };
    std::unique_ptr<FileSystem> game = MakePosixFileSystem(dir.path());
    std::unique_ptr<FileSystem> sent = MakePosixFileSystem(dir.File("interbbs/sent"));

    // Home kNear; BOB of Far BBS, at kFar, on the other seat.
    LeagueGame league = testing::PlayingLeagueGame("ALICE", "BOB");
    league.id.serial = 4;
    league.next_seq = 5;
    ASSERT_TRUE(WriteLeagueGame(*game, 1, league).ok());
    const GameRecord before = Record();
    GameRecord moved = before;
    // Flips the square between empty and filled, so the digest changes whatever the square held
    // before.
    moved.board.squares[5][2] = moved.board.squares[5][2] == 0 ? 1 : 0;  // the play state changed
    GameRecord given_up = moved;
    given_up.GameOver = 1;
    given_up.Turn = kTurnGivenUp;
    // The two packets take seq 5 and 6, starting at the league file's next seq, and each carries
    // the digest of the record as it stood after its own change.
    for (const auto& [seq, op, record] :
         {std::tuple{5u, PacketOp::kTurn, &moved}, {6u, PacketOp::kGiveUp, &given_up}}) {
      Packet packet;
      packet.league = "DRAUGHTNET";
      packet.origin = kNear;
      packet.dest = kFar;
      packet.game = league.id;
      packet.seq = seq;
      packet.op = op;
      packet.side = 1;
      if (op == PacketOp::kTurn) packet.path = "F2-E3";
      packet.digest = PlayStateDigest(*record);
      ASSERT_TRUE(KeepSentCopy(*sent, settings, packet).ok());
    }

    LeagueGame healed = league;
    // In the saved pass the record matches only the give-up's digest, since the turn's state has
    // already been overwritten. The turn must still be published: the later save proves the
    // earlier one, and the far board needs both.
    const SendHeal heal =
        HealLeagueSends(*game, *sent, settings, open, 1, saved ? given_up : before, healed);
    // Read after the repair. Directory order isn't defined, so only the number of names is used.
    const std::vector<std::string> box = [&] {
      std::vector<std::string> names;
      for (const auto& file : std::filesystem::directory_iterator(dir.File("out/21.1.102"))) {
        names.push_back(file.path().filename().string());
      }
      return names;
    }();
    Result<std::optional<LeagueGame>> on_disk = ReadLeagueGame(*game, 1, "ALICE");
    ASSERT_TRUE(on_disk.ok() && on_disk->has_value());
    if (saved) {
      EXPECT_EQ(heal.published, 2);
      EXPECT_EQ(box.size(), 2u);
      // Two packets from seq 5 leave 7 as the next number.
      EXPECT_EQ((*on_disk)->next_seq, 7u);
      // The give-up ends the game, so publishing it has to move the league state as well as the
      // seq.
      EXPECT_EQ((*on_disk)->state, LeagueState::kEnded);
      // The caller's copy is updated along with the file; a stale one would let the next repair
      // start again from 5.
      EXPECT_EQ(healed, **on_disk);
      // Healed once: the next heal finds nothing from the new next seq on.
      EXPECT_EQ(HealLeagueSends(*game, *sent, settings, open, 1, given_up, healed).published, 0);
    } else {
      EXPECT_EQ(heal.dropped, 2);
      EXPECT_TRUE(box.empty());
      EXPECT_EQ(**on_disk, league);
      // The copies must go too: the next packet sent will take seq 5 again, and an old copy under
      // that number could be taken for it.
      EXPECT_TRUE(sent->ListNames()->empty());
    }
  }
}

}  // namespace
}  // namespace marvolen
