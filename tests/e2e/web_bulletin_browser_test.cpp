// The web bulletin in a real browser: the real door writes the page on Q, headless Chromium loads
// it from a file: URL with every host name unresolvable, and the DOM it reads back holds one board
// per game with exactly the pieces of each game file. The page is also laid out at 360 and 1280
// pixels, light and dark; set MARVOLEN_SCREENSHOTS to a directory to keep the pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/files.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::ChildProcess;
using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::TempDir;

constexpr const char* kPage = "web/games.html";
const std::string kHostileName = "<b>&\"x'";
const std::string kLongName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters, no blank to wrap at

std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

// Headless Chromium on `url` with the network cut off: every host name fails to resolve.
std::vector<std::string> Browser(const std::string& chromium, const TempDir& dir,
                                 const std::string& profile, int width) {
  return {chromium,
          "--headless",
          "--no-sandbox",
          "--disable-gpu",
          "--no-first-run",
          "--disable-extensions",
          "--disable-background-networking",
          "--host-resolver-rules=MAP * ~NOTFOUND",
          "--user-data-dir=" + dir.File(profile),
          "--window-size=" + std::to_string(width) + ",2000"};
}

GameRecord Game(const std::string& one, const std::string& two, int16_t turn, int16_t moves) {
  GameRecord game;
  SetInitialPosition(game);
  game.Player1Name = one;
  game.Player2Name = two;
  game.Turn = turn;
  game.MoveCount = moves;
  game.LastMoveTime = moves ? "12-19-26 21:14:05" : "**";
  return game;
}

// The pieces of a board as the page names them: square -> w, W, b or B.
std::map<std::string, std::string> PiecesOf(const Board& board) {
  std::map<std::string, std::string> pieces;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      const char* code = board.at(column, row) == kWhiteMan    ? "w"
                         : board.at(column, row) == kWhiteKing ? "W"
                         : board.at(column, row) == kBlueMan   ? "b"
                         : board.at(column, row) == kBlueKing  ? "B"
                                                               : nullptr;
      if (code) pieces[SquareName({column, row})] = code;
    }
  }
  return pieces;
}

// Every <svg class="board" data-game="N"> of the DOM and the pieces inside it.
std::map<int, std::map<std::string, std::string>> BoardsOf(const std::string& dom) {
  std::map<int, std::map<std::string, std::string>> boards;
  const std::regex board_start(R"re(<svg class="board" data-game="(\d+)")re");
  const std::regex piece(R"re(data-square="([A-H][0-7])" data-piece="([wWbB])")re");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), board_start);
       it != std::sregex_iterator(); ++it) {
    const int number = std::stoi((*it)[1]);
    const std::size_t begin = static_cast<std::size_t>(it->position());
    const std::size_t end = dom.find("</svg>", begin);
    const std::string svg = dom.substr(begin, end - begin);
    auto& pieces = boards[number];
    for (auto p = std::sregex_iterator(svg.begin(), svg.end(), piece); p != std::sregex_iterator();
         ++p) {
      EXPECT_TRUE(pieces.emplace((*p)[1], (*p)[2]).second) << "two pieces on " << (*p)[1];
    }
  }
  return boards;
}

int AttributeNumber(const std::string& dom, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(dom, match, std::regex(name + "=\"(\\d+)\""))) return -1;
  return std::stoi(match[1]);
}

// The width of a PNG from its header.
int PngWidth(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return -1;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
  return (byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19);
}

TEST(WebBulletinBrowser, TheDoorsPageShowsEveryBoardAndStaysInsideAPhoneScreen) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";

  TempDir dir;
  std::filesystem::create_directory(dir.File("web"));
  dir.Write(
      "MARVOLEN.CFG",
      testing::ConfigText{.bbs_name = "The Web BBS", .sysop_first = "Web", .sysop_last = "Sysop"}
          .Text());
  dir.Write("MARVOLEN.INI",
            "[web]\r\nhtml_bulletin = web/games.html\r\n[history]\r\nkeep = yes\r\n");

  // Game 1: kings of both sides and a hostile name; game 2 waits; game 3 has a long name.
  std::vector<GameRecord> games;
  GameRecord first = Game(kHostileName, kLongName, 2, 7);
  first.board.at(2, 2) = kEmpty;  // F2-E3 was WHITE's last move
  first.board.at(3, 3) = kWhiteMan;
  first.board.at(1, 6) = kEmpty;      // B1 taken earlier
  first.board.at(1, 7) = kWhiteKing;  // A1: a WHITE king
  first.board.at(0, 0) = kEmpty;
  first.board.at(2, 0) = kBlueKing;  // H2: a BLUE king
  first.board.at(4, 0) = kEmpty;
  games.push_back(first);
  games.push_back(Game("WAITING WALTER", "**", 0, 0));
  games.push_back(Game("CHARLIE", kLongName, 1, 12));
  auto files = MakePosixFileSystem(dir.path());
  std::string index;
  for (std::size_t i = 0; i < games.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    dir.Write(GameFileName(number), PackGameRecord(games[i]));
    const char* next = games[i].Turn == 0 ? "---" : games[i].Turn == 1 ? "PL1" : "PL2";
    index += PackIndexEntry(IndexEntry{games[i].Player1Name, games[i].Player2Name, next,
                                       " " + std::to_string(games[i].MoveCount), 1});
  }
  dir.Write(kIndexFileName, index);
  HistoryTurn last{7, 1, "12-19-2026", "21:14:05", TurnKind::kMove, {{2, 2}, {3, 3}}, ""};
  ASSERT_TRUE(AppendHistory(*files, 1, first, {last}).ok());
  dir.Write("MARVOLEN.SCR",
            kLongName + " beat " + kHostileName + " on 12-01-2026 in 31 moves!\r\n-----\r\n");

  {
    DoorProcess door(dir.path(), "QUITTING CALLER", 1);
    door.Type("\r\rQ\r");
    ASSERT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
    EXPECT_EQ(door.Finish(), 0) << door.output();
  }
  const std::string page = dir.Read(kPage);
  ASSERT_FALSE(page.empty()) << "the door wrote no page";
  // Nothing on the page can reach outside it.
  for (const char* outside :
       {"http:", "https:", "src=", "href=", "url(", "@import", "<script", "<link", "<iframe"}) {
    EXPECT_THAT(page, Not(HasSubstr(outside))) << outside;
  }

  // The page as it is, and the page in a frame 360 pixels wide that a script of the test measures
  // (headless Chromium lays a --dump-dom page out no narrower than 500 pixels).
  dir.Write(
      "web/measure.html",
      "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"games.html\" "
      "style=\"width:360px;height:2000px;border:0\"></iframe><script>"
      "f.addEventListener('load',()=>{const d=f.contentDocument;let r=0;"
      "for(const e of d.querySelectorAll('body *'))r=Math.max(r,e.getBoundingClientRect().right);"
      "document.body.dataset.widest=Math.ceil(r);"
      "document.body.dataset.scroll=d.documentElement.scrollWidth;"
      "document.body.dataset.viewport=d.defaultView.innerWidth;"
      // Every label of the first board lies in the margins: letters left, digits above and
      // below (the board's squares are 24 to 344 in its own units).
      "let labels=0,astray=0;for(const t of d.querySelectorAll('svg.board')[0]"
      ".querySelectorAll('text'))for(let i=0;i<t.getNumberOfChars();i++){labels++;"
      "const a=t.getStartPositionOfChar(i),b=t.getEndPositionOfChar(i),x=(a.x+b.x)/2;"
      "if(!(x<24||a.y<24||a.y>344))astray++;}"
      "document.body.dataset.labels=labels;document.body.dataset.astray=astray;"
      // The colours the browser paints the first board in.
      "const b=d.querySelector('svg.board'),fill=s=>getComputedStyle(b.querySelector(s)).fill;"
      "document.body.dataset.fills=['.playable','.plain','[data-piece=\"w\"] circle',"
      "'[data-piece=\"b\"] circle'].map(fill).join('|');});"
      "</script></body></html>");
  const std::string url = "file://" + dir.File(kPage);

  std::vector<std::string> dump = Browser(chromium, dir, "p1", 360);
  dump.insert(dump.end(), {"--dump-dom", url});
  std::vector<std::string> measured = Browser(chromium, dir, "p2", 360);
  measured.insert(measured.end(), {"--allow-file-access-from-files", "--dump-dom",
                                   "file://" + dir.File("web/measure.html")});
  std::vector<std::string> phone = Browser(chromium, dir, "p3", 360);
  phone.insert(phone.end(), {"--screenshot=" + dir.File("phone-light.png"), url});
  std::vector<std::string> desktop = Browser(chromium, dir, "p4", 1280);
  desktop.insert(desktop.end(),
                 {"--force-dark-mode", "--screenshot=" + dir.File("desktop-dark.png"), url});
  // The four browsers run side by side, so the test takes about as long as one of them.
  ChildProcess dumping(dir.path(), dump), measuring(dir.path(), measured),
      phone_shot(dir.path(), phone), desktop_shot(dir.path(), desktop);
  const int dumped = dumping.Finish();
  measuring.Finish();
  phone_shot.Finish();
  desktop_shot.Finish();
  const std::string& dom = dumping.output();
  if (dumped != 0 || dom.find("<html") == std::string::npos) {
    GTEST_SKIP() << "chromium cannot start here (status " << dumped << ")";
  }

  // One board per game with both seats taken, with exactly the pieces of its file.
  const auto boards = BoardsOf(dom);
  ASSERT_EQ(boards.size(), 2u) << dom;
  EXPECT_EQ(boards.at(1), PiecesOf(games[0].board));
  EXPECT_EQ(boards.at(3), PiecesOf(games[2].board));
  EXPECT_EQ(boards.at(1).at("A1"), "W");
  EXPECT_EQ(boards.at(1).at("H2"), "B");
  for (int number : {1, 2, 3}) {
    EXPECT_THAT(dom, HasSubstr("id=\"game-" + std::to_string(number) + "\""));
  }
  // The last turn is marked on game 1's board: where the piece stood and where it went.
  EXPECT_THAT(dom, HasSubstr("data-mark=\"F2\""));
  EXPECT_THAT(dom, HasSubstr("data-mark=\"E3\""));
  // The hostile name is text: no <b> element, its characters shown as they are.
  EXPECT_THAT(dom, Not(HasSubstr("<b>")));
  EXPECT_THAT(dom, Not(HasSubstr("<b ")));
  EXPECT_THAT(dom, HasSubstr("&lt;b&gt;&amp;\"x'"));

  // At 360 pixels nothing of the page sticks out to the right, long names included.
  const std::string& layout = measuring.output();
  EXPECT_EQ(AttributeNumber(layout, "data-viewport"), 360) << layout;
  EXPECT_LE(AttributeNumber(layout, "data-scroll"), 360);
  EXPECT_LE(AttributeNumber(layout, "data-widest"), 360);
  EXPECT_EQ(AttributeNumber(layout, "data-labels"), 24);
  EXPECT_EQ(AttributeNumber(layout, "data-astray"), 0);
  // The board in the door's own colours, as an ANSI terminal shows them: playable squares on
  // red (41), the others on cyan (46), WHITE's pieces bright white (1;37), BLUE's bright cyan
  // (1;36).
  EXPECT_THAT(layout, HasSubstr("data-fills=\"rgb(170, 0, 0)|rgb(0, 170, 170)|"
                                "rgb(255, 255, 255)|rgb(85, 255, 255)\""))
      << layout;

  EXPECT_EQ(PngWidth(dir.Read("phone-light.png")), 360);
  EXPECT_EQ(PngWidth(dir.Read("desktop-dark.png")), 1280);
  if (const char* keep = std::getenv("MARVOLEN_SCREENSHOTS")) {
    for (const char* shot : {"phone-light.png", "desktop-dark.png"}) {
      std::filesystem::copy_file(dir.File(shot), std::string(keep) + "/" + shot,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::copy_file(dir.File(kPage), std::string(keep) + "/games.html",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace marvolen
