/*
 * Checks how IndexEntryFromRecord merges a game record, the index entry already known and a
 * writer's rules into a new entry. One table drives the test: record and rules vary by row while
 * the known entry stays the same. Its names and code are unlike anything the records give, so an
 * expected value shows which source it came from.
 */
#include "game/index_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace marvolen {
namespace {

GameRecord Record(int16_t turn, int16_t game_over, int16_t moves, std::string one = "ALPHA",
                  std::string two = "BRAVO") {
  GameRecord game;
  game.Player1Name = std::move(one);
  game.Player2Name = std::move(two);
  game.Turn = turn;
  game.GameOver = game_over;
  game.MoveCount = moves;
  return game;
}

EntryRules Finished(std::string code) {
  EntryRules rules;
  rules.finished_code = std::move(code);
  return rules;
}

// Each writer's rule of the index, one row each: the record's facts win, the entry keeps what the
// record does not say (and its drawn side always).
TEST(IndexEntryFromRecordTest, TheRecordDecidesWhatItSays) {
  // XYZ in an expected entry means the old code was kept; the drawn side 2 must come through in
  // every row.
  const IndexEntry known{"OLD", "NAMES", "XYZ", " 3", 2};
  EntryRules waiting_keeps;
  waiting_keeps.waiting_keeps_code = true;
  EntryRules any_over = Finished(kPlayer2WonCode);
  // With this rule GameOver 2 ends the game and gives W-2; without it the same record is still in
  // play and gives PL1.
  any_over.finished_unless_zero = true;
  EntryRules known_moves;
  known_moves.moves_known = 3;
  EntryRules zero_spaced;
  // A count is padded to two places, 5 as " 5", but zero is a bare "0" unless this rule is set.
  zero_spaced.zero_spaced = true;
  EntryRules marks;
  marks.mark_empty_one = true;
  marks.mark_empty_two = true;
  EntryRules mark_two;
  mark_two.mark_empty_two = true;
  // GameOver is looked at before Turn: Turn 2 with GameOver 1 and no finished code keeps XYZ
  // instead of giving PL2.
  struct Row {
    const char* name;
    GameRecord game;
    EntryRules rules;
    IndexEntry expected;
  } rows[] = {
      {"player one to move", Record(1, 0, 5), {}, {"ALPHA", "BRAVO", "PL1", " 5", 2}},
      {"player two to move", Record(2, 0, 6), {}, {"ALPHA", "BRAVO", "PL2", " 6", 2}},
      {"waiting", Record(0, 0, 0), {}, {"ALPHA", "BRAVO", "---", "0", 2}},
      {"waiting, code kept", Record(0, 0, 0), waiting_keeps, {"ALPHA", "BRAVO", "XYZ", "0", 2}},
      {"given up, not over", Record(4, 0, 4), {}, {"ALPHA", "BRAVO", "XYZ", " 4", 2}},
      {"won", Record(2, 1, 9), Finished(kPlayer1WonCode), {"ALPHA", "BRAVO", "W-1", " 9", 2}},
      {"over, winner untold", Record(2, 1, 9), {}, {"ALPHA", "BRAVO", "XYZ", " 9", 2}},
      {"GameOver 2 is in play",
       Record(1, 2, 9),
       Finished("W-2"),
       {"ALPHA", "BRAVO", "PL1", " 9", 2}},
      {"GameOver 2 is over", Record(1, 2, 9), any_over, {"ALPHA", "BRAVO", "W-2", " 9", 2}},
      {"move count as known", Record(1, 0, 3), known_moves, {"ALPHA", "BRAVO", "PL1", " 3", 2}},
      {"move count changed", Record(1, 0, 4), known_moves, {"ALPHA", "BRAVO", "PL1", " 4", 2}},
      {"no moves, spaced", Record(1, 0, 0), zero_spaced, {"ALPHA", "BRAVO", "PL1", " 0", 2}},
      {"empty names as read", Record(1, 0, 1, "", ""), {}, {"", "", "PL1", " 1", 2}},
      {"empty names marked", Record(1, 0, 1, "", ""), marks, {"**", "**", "PL1", " 1", 2}},
      {"empty seat two marked", Record(0, 0, 0, "", ""), mark_two, {"", "**", "---", "0", 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IndexEntryFromRecord(row.game, known, row.rules), row.expected);
  }
}

}  // namespace
}  // namespace marvolen
