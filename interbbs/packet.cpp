/*
 * Turns a Packet into its signed text and back, with one table of operations ruling both
 * directions. Writing builds the lines in Unsigned, signs them, and parses the outcome before
 * EncodePacket gives it out. Reading goes through Split for the form of the lines, LineCursor for
 * their order, ReadField for each value and LinesAgree for the lines together; the first refusal
 * ends it. ParsePacket checks only the form, while ReadPacket goes on to the league, the
 * addressee, the link, the signature and the origin. The order of lines stands twice, in
 * kFieldNames and in Unsigned, and the two must stay the same.
 */
#include "interbbs/packet.h"

#include <array>
#include <charconv>
#include <vector>

#include "interbbs/crypto.h"
#include "interbbs/packet_values.h"

namespace marvolen {
namespace {

// Compared as a whole, so a first line with another number at its end is refused as kNotAPacket
// before any other line is looked at.
constexpr std::string_view kFirstLine = "MARVOLEN-INTERBBS 1";
// A line of this name ends the packet, so no field may ever be given it.
constexpr std::string_view kSignatureName = "sig";

// The order here is the order of the lines in a packet: ParseFields walks this table once and
// takes each line at its place. A turn, for example, has side, path, message (if any) and digest,
// in that order. A field added here also needs its case in ReadField and its line at the same
// place in Unsigned.
constexpr std::array<std::pair<PacketField, std::string_view>, 16> kFieldNames = {{
    {kPlayerField, "player"},
    {kBoardField, "board"},
    {kDrawOffersField, "draw-offers"},
    {kDaysPerMoveField, "days-per-move"},
    {kNoMoveLosesField, "no-move-loses"},
    {kAddressField, "address"},
    {kSideField, "side"},
    {kPathField, "path"},
    {kAnswerField, "answer"},
    {kMessageField, "message"},
    {kDigestField, "digest"},
    {kOpponentField, "opponent"},
    {kOpponentBoardField, "opponent-board"},
    {kEndingField, "ending"},
    {kDateField, "date"},
    {kMovesField, "moves"},
}};

// Every operation, one row each: its name, its lines (required, optional), whether it is about
// a game, whom it is for, whether only the home board makes it, how a kept copy heals, what shows
// its save, the league state after a healed send, whether it carries the sender's slot, and what
// the toss does with it (packet.h says what each value means).
constexpr PacketOpRule kOpRules[] = {
    {PacketOp::kOffer, "offer", kPlayerField | kBoardField,
     kDrawOffersField | kDaysPerMoveField | kNoMoveLosesField, true, OpRecipient::kEveryBoard, true,
     OpHeal::kAlone, OpSaveShows::kOfferSaved, OpStateAfter::kByRecord, false,
     OpArrival::kMakesItsGame},
    {PacketOp::kJoin, "join", kPlayerField | kBoardField, 0, true, OpRecipient::kHomeBoard, false,
     OpHeal::kAlone, OpSaveShows::kSeatStillFree, OpStateAfter::kJoinSent, false,
     OpArrival::kWithKeptJoined},
    {PacketOp::kJoined, "joined", kPlayerField | kBoardField, kAddressField | kMessageField, true,
     OpRecipient::kEveryBoard, true, OpHeal::kAloneFromTheDoor, OpSaveShows::kSeatTaken,
     OpStateAfter::kPlaying, false, OpArrival::kAboutItsGame},
    {PacketOp::kTurn, "turn", kSideField | kPathField | kDigestField, kMessageField, true,
     OpRecipient::kOneBoard, false, OpHeal::kWithItsVisit, OpSaveShows::kDigest,
     OpStateAfter::kByRecord, true, OpArrival::kAboutItsGame},
    {PacketOp::kMessage, "message", kSideField | kMessageField, 0, true, OpRecipient::kOneBoard,
     false, OpHeal::kWithItsVisit, OpSaveShows::kMessageSlot, OpStateAfter::kByRecord, true,
     OpArrival::kAboutItsGame},
    {PacketOp::kGiveUp, "giveup", kSideField | kDigestField, kMessageField, true,
     OpRecipient::kOneBoard, false, OpHeal::kWithItsVisit, OpSaveShows::kDigest,
     OpStateAfter::kByRecord, true, OpArrival::kAboutItsGame},
    {PacketOp::kGone, "gone", 0, 0, true, OpRecipient::kEveryBoard, true, OpHeal::kWithItsVisit,
     OpSaveShows::kGameOver, OpStateAfter::kByRecord, false, OpArrival::kAboutItsGame},
    {PacketOp::kLeave, "leave", 0, 0, false, OpRecipient::kEveryBoard, false, OpHeal::kNever,
     OpSaveShows::kNothing, OpStateAfter::kByRecord, false, OpArrival::kEveryGame},
    {PacketOp::kDrawOffer, "draw-offer", kSideField | kDigestField, kMessageField, true,
     OpRecipient::kOneBoard, false, OpHeal::kWithItsVisit, OpSaveShows::kDigest,
     OpStateAfter::kByRecord, false, OpArrival::kAboutItsGame},
    {PacketOp::kDrawAnswer, "draw-answer", kSideField | kAnswerField | kDigestField, kMessageField,
     true, OpRecipient::kOneBoard, false, OpHeal::kWithItsVisit, OpSaveShows::kDigest,
     OpStateAfter::kByRecord, false, OpArrival::kWithOfferInEnding},
    {PacketOp::kTimeLost, "time-lost", kSideField | kDigestField, 0, true, OpRecipient::kOneBoard,
     true, OpHeal::kWithItsVisit, OpSaveShows::kDigest, OpStateAfter::kByRecord, false,
     OpArrival::kAboutItsGame},
    {PacketOp::kSysopEnd, "sysop-end", kSideField | kEndingField | kDigestField, 0, true,
     OpRecipient::kOneBoard, true, OpHeal::kWithItsVisit, OpSaveShows::kDigest,
     OpStateAfter::kByRecord, false, OpArrival::kAboutItsGame},
    // Sent with the visit (or the toss's save, or the daily run's) that ended the game, healed
    // with it; a copy whose game is over is written again.
    {PacketOp::kResult, "result",
     kPlayerField | kBoardField | kOpponentField | kOpponentBoardField | kEndingField | kDateField |
         kMovesField,
     0, true, OpRecipient::kEveryBoard, true, OpHeal::kWithItsVisit, OpSaveShows::kGameOver,
     OpStateAfter::kByRecord, false, OpArrival::kForTheLeague},
    // Written straight into the hub's box by mvkill --resend HUB, never kept.
    {PacketOp::kResultsWanted, "results-wanted", 0, 0, false, OpRecipient::kOneBoard, false,
     OpHeal::kNever, OpSaveShows::kNothing, OpStateAfter::kByRecord, false,
     OpArrival::kAsksForResults},
};

// What an op value outside the enum is taken for: nothing a board does anything with.
constexpr PacketOpRule kNoOpRule = {PacketOp::kLeave,
                                    "packet",
                                    0,
                                    0,
                                    false,
                                    OpRecipient::kOneBoard,
                                    false,
                                    OpHeal::kNever,
                                    OpSaveShows::kNothing,
                                    OpStateAfter::kByRecord,
                                    false,
                                    OpArrival::kAboutItsGame};

// Null for a value outside the enum; Unsigned then stops after the address lines, and OpRuleOf
// falls back to kNoOpRule.
const PacketOpRule* RuleOf(PacketOp op) {
  for (const PacketOpRule& rule : kOpRules) {
    if (rule.op == op) return &rule;
  }
  return nullptr;
}
// The name must match exactly, letter case included. Null makes ParseLines refuse the packet with
// kBadValue.
const PacketOpRule* RuleNamed(std::string_view name) {
  for (const PacketOpRule& rule : kOpRules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// The packet's lines after the first, split into name and value; the signature's line
// separately, with the bytes it signs.
struct Line {
  // Both views point into the bytes given to Split, so a Line must not outlive them; ReadField
  // copies what the packet keeps.
  std::string_view name;
  std::string_view value;
};
struct SplitText {
  PacketRefusal refusal = PacketRefusal::kNone;
  std::vector<Line> lines;       // between the first line and the signature
  std::string_view signed_part;  // every byte before "sig: "
  // The text after "sig: ", with its form not yet checked: ParsePacket does that, and ReadPacket
  // compares it.
  std::string_view signature;
};

SplitText Split(std::string_view bytes) {
  SplitText split;
  // Tested before any search, so the work on oversized input stays small.
  if (bytes.size() > kMaxPacketSize) return {PacketRefusal::kTooLong, {}, {}, {}};
  const std::size_t first_end = bytes.find('\n');
  if (bytes.substr(0, first_end) != kFirstLine) {
    // A cut-off first line is a truncated packet; anything else is not one of ours.
    const bool cut = first_end == std::string_view::npos && kFirstLine.starts_with(bytes);
    // Empty input counts as cut off too, since every text starts with the empty one.
    return {cut ? PacketRefusal::kTruncated : PacketRefusal::kNotAPacket, {}, {}, {}};
  }
  // When the bytes are exactly the first line without its line end, first_end is npos and this sum
  // wraps to 0. The loop then finds no line end either and answers kTruncated, so the wrap does no
  // harm.
  std::size_t at = first_end + 1;
  while (true) {
    // The lines ran out before a signature line came: the end of the bytes is never a proper end
    // by itself.
    if (at >= bytes.size()) return {PacketRefusal::kTruncated, {}, {}, {}};
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return {PacketRefusal::kTruncated, {}, {}, {}};
    const std::string_view text = bytes.substr(at, end - at);
    // The first ": " divides the line, so a value may hold more of them: "message: Note: hi" has
    // the value "Note: hi". A colon without a space after it does not count, and an empty name is
    // malformed.
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos || colon == 0) {
      return {PacketRefusal::kMalformedLine, {}, {}, {}};
    }
    for (char c : text) {
      if (IsPacketControl(static_cast<unsigned char>(c)))
        return {PacketRefusal::kMalformedLine, {}, {}, {}};
    }
    const Line line{text.substr(0, colon), text.substr(colon + 2)};
    if (line.name == kSignatureName) {
      // The signature's line end must be the last byte. Anything after it would lie outside the
      // signed part and yet travel with the packet.
      if (end + 1 != bytes.size()) return {PacketRefusal::kUnexpectedLine, {}, {}, {}};
      // From the first byte up to and including the line end before "sig: ", the very bytes
      // EncodePacket signs before it appends that line.
      split.signed_part = bytes.substr(0, at);
      split.signature = line.value;
      return split;
    }
    split.lines.push_back(line);
    at = end + 1;
  }
}

// Reads the lines in their fixed order: each call takes the next line if it has this name.
class LineCursor {
 public:
  // Keeps a reference only: the vector must outlive the cursor, and growing it in between would
  // make views of it wrong.
  explicit LineCursor(const std::vector<Line>& lines) : lines_(lines) {}
  // A line of another name stays where it is, so the caller decides what nullopt means: a refusal
  // for a required line, nothing at all for an optional one.
  std::optional<std::string_view> Take(std::string_view name) {
    if (next_ < lines_.size() && lines_[next_].name == name) return lines_[next_++].value;
    return std::nullopt;
  }
  // Must be asked once every known line has been tried, as Take never reports lines it left
  // behind.
  bool AtEnd() const { return next_ == lines_.size(); }

 private:
  const std::vector<Line>& lines_;
  std::size_t next_ = 0;
};

// Gives an empty packet with the refusal, so that a half-read one never gets out to a caller.
PacketReading Refused(PacketRefusal refusal) { return PacketReading{refusal, {}}; }

// An address line named `name`, next.
PacketRefusal TakeAddress(LineCursor& cursor, std::string_view name, FtnAddress& out) {
  const std::optional<std::string_view> value = cursor.Take(name);
  if (!value) return PacketRefusal::kUnexpectedLine;
  const std::optional<FtnAddress> parsed = ParseFtnAddress(*value);
  if (!parsed) return PacketRefusal::kBadValue;
  // `out` is written only when the address is good; on a refusal it keeps what it had.
  out = *parsed;
  return PacketRefusal::kNone;
}

// The lines every packet has, up to its op: league, origin, dest, from, to, and game and seq
// when it is about a game (`has_game`).
PacketRefusal ParseHead(LineCursor& cursor, Packet& packet, bool& has_game) {
  const std::optional<std::string_view> league = cursor.Take("league");
  if (!league) return PacketRefusal::kUnexpectedLine;
  if (!GoodLeague(*league)) return PacketRefusal::kBadValue;
  packet.league = std::string(*league);
  if (PacketRefusal r = TakeAddress(cursor, "origin", packet.origin); r != PacketRefusal::kNone) {
    return r;
  }
  const std::optional<std::string_view> dest = cursor.Take("dest");
  if (!dest) return PacketRefusal::kUnexpectedLine;
  // "*" leaves dest empty, which stands for every board; any other value has to be an address.
  if (*dest != "*") {
    packet.dest = ParseFtnAddress(*dest);
    if (!packet.dest) return PacketRefusal::kBadValue;
  }
  if (PacketRefusal r = TakeAddress(cursor, "from", packet.from); r != PacketRefusal::kNone)
    return r;
  if (PacketRefusal r = TakeAddress(cursor, "to", packet.to); r != PacketRefusal::kNone) return r;
  // No game line is not a refusal yet: the op that decides whether there must be one comes later,
  // so has_game carries the answer to ParseLines.
  const std::optional<std::string_view> game = cursor.Take("game");
  has_game = false;
  if (!game) return PacketRefusal::kNone;
  const std::optional<LeagueGameId> id = ParseLeagueGameId(*game);
  if (!id) return PacketRefusal::kBadValue;
  packet.game = *id;
  // Once a game line is there, a seq line must follow directly.
  const std::optional<std::string_view> seq = cursor.Take("seq");
  if (!seq) return PacketRefusal::kUnexpectedLine;
  const std::optional<std::uint32_t> seq_value = ParsePacketCount(*seq, kMaxPacketSequence);
  if (!seq_value) return PacketRefusal::kBadValue;
  packet.seq = *seq_value;
  has_game = true;
  return PacketRefusal::kNone;
}

// One of the operation's own lines into the packet; false when its value is out of its form.
bool ReadField(PacketField field, std::string_view value, Packet& packet) {
  // Several cases store the value before judging it. That is harmless because ParseFields refuses
  // on false and ParseLines then drops the whole packet.
  switch (field) {
    case kPlayerField:
      packet.player = std::string(value);
      return GoodPacketText(value, kMaxPacketPlayerLength, false);
    case kBoardField:
      packet.board = std::string(value);
      return GoodPacketText(value, kMaxPacketBoardLength, false);
    case kDrawOffersField:
      // "draw-offers: no" is therefore refused: leaving the line out is the one way to say no, and
      // so a packet has only one possible text.
      packet.draw_offers = value == "yes";  // written only when they are allowed
      return packet.draw_offers;
    case kNoMoveLosesField:
      packet.no_move_loses = value == "yes";  // likewise
      return packet.no_move_loses;
    case kDaysPerMoveField: {
      const std::optional<std::uint32_t> days = ParsePacketCount(value, kMaxDaysPerMove);
      packet.days_per_move = days ? static_cast<int>(*days) : 0;
      return days.has_value();
    }
    case kAnswerField:
      packet.draw_accepted = value == "accept";
      // Any other word is refused rather than read as "decline", which draw_accepted alone could
      // not tell apart.
      return value == "accept" || value == "decline";
    case kAddressField: packet.address = ParseFtnAddress(value); return packet.address.has_value();
    case kSideField: {
      const bool good = value == "1" || value == "2";
      // The character less '0' gives the number: "2" becomes 2. Zero never comes from a good line.
      packet.side = good ? value[0] - '0' : 0;
      return good;
    }
    case kPathField: packet.path = std::string(value); return GoodPath(value);
    case kMessageField:
      packet.message = std::string(value);
      return GoodPacketText(value, kMaxPacketMessageLength, true);
    case kDigestField: packet.digest = std::string(value); return GoodHex(value);
    case kOpponentField:
      packet.opponent = std::string(value);
      return GoodPacketText(value, kMaxPacketPlayerLength, false);
    case kOpponentBoardField:
      packet.opponent_board = std::string(value);
      return GoodPacketText(value, kMaxPacketBoardLength, false);
    case kEndingField: {
      const std::optional<LeagueEnding> ending = ParseLeagueEnding(value);
      // The field is set only from a value that parsed; a bad one leaves the default in place, and
      // the date and moves cases do the same.
      if (ending) packet.ending = *ending;
      return ending.has_value();
    }
    case kDateField: {
      const std::optional<Date> date = ParsePacketDate(value);
      if (date) packet.date = *date;
      return date.has_value();
    }
    case kMovesField: {
      const std::optional<int> moves = ParseMoveCount(value);
      if (moves) packet.moves = *moves;
      return moves.has_value();
    }
  }
  // Reached only by a field without a case above, whose line is thus refused instead of being
  // dropped in silence.
  return false;
}

// The operation's own lines, each required one present, in their order, and nothing after them.
PacketRefusal ParseFields(LineCursor& cursor, const PacketOpRule& rule, Packet& packet) {
  for (const auto& [field, name] : kFieldNames) {
    // A line the operation does not have is never asked for, so it stays next in the cursor and
    // blocks all behind it. In a giveup with a path line, side is taken, path stays, and the
    // required digest is then not found: kUnexpectedLine.
    const bool allowed = ((rule.required | rule.optional) & field) != 0;
    const std::optional<std::string_view> value = allowed ? cursor.Take(name) : std::nullopt;
    if (!value) {
      if (rule.required & field) return PacketRefusal::kUnexpectedLine;
      continue;
    }
    if (!ReadField(field, *value, packet)) return PacketRefusal::kBadValue;
  }
  // Whatever is left is a line out of order, a second copy, or one the operation has not.
  if (!cursor.AtEnd()) return PacketRefusal::kUnexpectedLine;
  return PacketRefusal::kNone;
}

// Whether the lines agree with each other and with the operation's row.
bool LinesAgree(const PacketOpRule& rule, const Packet& packet) {
  // Refuses both mismatches: an operation for every board that names one, and an operation for a
  // single board that names none.
  if ((rule.to == OpRecipient::kEveryBoard) != !packet.dest.has_value()) return false;
  // Every row with from_home set is about a game, so game.home has been read whenever it is
  // compared here.
  if (rule.from_home && packet.origin != packet.game.home) return false;
  // A give-up counts no moves; a player never plays himself.
  if ((rule.required & kMovesField) &&
      ((packet.ending == LeagueEnding::kDefault && packet.moves != 0) ||
       (packet.player == packet.opponent && packet.board == packet.opponent_board))) {
    // The same name alone is no reason to refuse: ALICE of Near BBS may play ALICE of Far BBS.
    // Name and board both have to match.
    return false;
  }
  // Asked of the hub by the member itself: never passed on, never for a board beyond this hop.
  if (rule.arrival == OpArrival::kAsksForResults &&
      (packet.origin != packet.from || packet.dest != packet.to)) {
    return false;
  }
  // An ending without a move count is a sysop's decision: a win by default or a draw.
  if ((rule.required & kEndingField) && !(rule.required & kMovesField) &&
      packet.ending != LeagueEnding::kDefault && packet.ending != LeagueEnding::kDraw) {
    return false;
  }
  // An operation for the home board must be addressed to the board named in the game id, and
  // cannot come from that board itself.
  if (rule.to == OpRecipient::kHomeBoard &&
      (packet.dest != packet.game.home || packet.origin == packet.game.home)) {
    return false;
  }
  // An empty dest equals no address, so a packet for every board passes the first test and only
  // from and to are left to differ.
  return packet.dest != packet.origin && packet.from != packet.to;
}

PacketReading ParseLines(const std::vector<Line>& lines) {
  LineCursor cursor(lines);
  Packet packet;
  bool has_game = false;
  if (PacketRefusal r = ParseHead(cursor, packet, has_game); r != PacketRefusal::kNone) {
    return Refused(r);
  }
  // The op must be known before the lines behind it can be read, because its row says which of
  // them may or must be there.
  const std::optional<std::string_view> op = cursor.Take("op");
  if (!op) return Refused(PacketRefusal::kUnexpectedLine);
  const PacketOpRule* rule = RuleNamed(*op);
  if (!rule) return Refused(PacketRefusal::kBadValue);
  packet.op = rule->op;
  // Wrong both ways: a turn without a game and seq, or a leave that has them.
  if (has_game != rule->about_a_game) return Refused(PacketRefusal::kUnexpectedLine);
  if (PacketRefusal r = ParseFields(cursor, *rule, packet); r != PacketRefusal::kNone) {
    return Refused(r);
  }
  // Comes last because it compares lines with each other, and so needs all of them read.
  if (!LinesAgree(*rule, packet)) return Refused(PacketRefusal::kInconsistent);
  return PacketReading{PacketRefusal::kNone, std::move(packet)};
}

// Writes whatever the packet holds without judging it: side 0 becomes "side: 0". EncodePacket
// relies on parsing the text again to find such values, so this text must not be sent without that
// step.
std::string Unsigned(const Packet& packet) {
  const PacketOpRule* rule = RuleOf(packet.op);
  std::string text(kFirstLine);
  text += '\n';
  const auto line = [&](std::string_view name, std::string_view value) {
    text.append(name).append(": ").append(value).append("\n");
  };
  line("league", packet.league);
  line("origin", FtnAddressText(packet.origin));
  line("dest", packet.dest ? FtnAddressText(*packet.dest) : "*");
  line("from", FtnAddressText(packet.from));
  line("to", FtnAddressText(packet.to));
  if (rule == nullptr) return text;  // an op value outside the enum: the reader refuses it
  if (rule->about_a_game) {
    line("game", LeagueGameIdText(packet.game));
    line("seq", std::to_string(packet.seq));
  }
  line("op", rule->name);
  // Fields outside the operation's row are not written, even when the packet has them set.
  const unsigned wanted = rule->required | rule->optional;
  if (wanted & kPlayerField) line("player", packet.player);
  if (wanted & kBoardField) line("board", packet.board);
  // Optional lines are left out when there is nothing to say. This must match ReadField, which
  // refuses a "no" here.
  if ((wanted & kDrawOffersField) && packet.draw_offers) line("draw-offers", "yes");
  if ((wanted & kDaysPerMoveField) && packet.days_per_move > 0) {
    line("days-per-move", std::to_string(packet.days_per_move));
  }
  if ((wanted & kNoMoveLosesField) && packet.no_move_loses) line("no-move-loses", "yes");
  if ((wanted & kAddressField) && packet.address) line("address", FtnAddressText(*packet.address));
  if (wanted & kSideField) line("side", std::to_string(packet.side));
  if (wanted & kPathField) line("path", packet.path);
  if (wanted & kAnswerField) line("answer", packet.draw_accepted ? "accept" : "decline");
  if ((wanted & kMessageField) && packet.message) line("message", *packet.message);
  if (wanted & kDigestField) line("digest", packet.digest);
  if (wanted & kOpponentField) line("opponent", packet.opponent);
  if (wanted & kOpponentBoardField) line("opponent-board", packet.opponent_board);
  if (wanted & kEndingField) line("ending", LeagueEndingText(packet.ending));
  if (wanted & kDateField) line("date", FormatDate4(packet.date));
  if (wanted & kMovesField) line("moves", std::to_string(packet.moves));
  return text;
}

// An address as text has a colon and a slash, which do not suit a file name: 21:1/101 becomes
// 21-1-101.
std::string AddressForFileName(const FtnAddress& address) {
  return std::to_string(address.zone) + "-" + std::to_string(address.net) + "-" +
         std::to_string(address.node);
}

}  // namespace

// The reference is to a constant table or to kNoOpRule, so it stays valid for the whole run and
// callers need no null test.
const PacketOpRule& OpRuleOf(PacketOp op) {
  const PacketOpRule* rule = RuleOf(op);
  return rule ? *rule : kNoOpRule;
}

std::string_view PacketRefusalText(PacketRefusal refusal) {
  switch (refusal) {
    case PacketRefusal::kNone: return "taken";
    case PacketRefusal::kTooLong: return "longer than a packet may be";
    case PacketRefusal::kNotAPacket: return "not a league packet";
    case PacketRefusal::kTruncated: return "cut off before its signature";
    case PacketRefusal::kMalformedLine: return "a line that is not name: value";
    case PacketRefusal::kUnexpectedLine: return "a line missing, out of order or not its own";
    case PacketRefusal::kBadValue: return "a value out of its form or range";
    case PacketRefusal::kInconsistent: return "lines that disagree";
    case PacketRefusal::kWrongLeague: return "another league's packet";
    case PacketRefusal::kNotForUs: return "addressed to another board";
    case PacketRefusal::kUnknownSender: return "from a board that is not one of our links";
    case PacketRefusal::kBadSignature: return "the signature does not match";
    case PacketRefusal::kForeignOrigin:
      return "another board's operation from a link that is not the hub";
  }
  // For a value outside the enum. The switch has no default case, so a compiler can warn when a
  // new refusal lacks its text.
  return "refused";
}

PacketEncoding EncodePacket(const Packet& packet, std::string_view secret) {
  std::string text = Unsigned(packet);
  // Signed before the signature's own line is added. The same packet and secret give the same
  // bytes again, which is how WritePacketToBox recognises a packet already waiting in a box.
  const std::string signature = DigestHex(HmacSha256(secret, text));
  text.append(kSignatureName).append(": ").append(signature).append("\n");
  // Reads its own text as a receiver would. A line end inside a player's name, for instance, would
  // split into two lines, and is caught here or by the comparison below.
  PacketReading back = ParsePacket(text);
  if (back.refusal != PacketRefusal::kNone) return PacketEncoding{back.refusal, ""};
  // Catches what the text lost without being malformed, such as a negative days_per_move, for
  // which Unsigned writes no line.
  if (!(back.packet == packet)) return PacketEncoding{PacketRefusal::kBadValue, ""};
  return PacketEncoding{PacketRefusal::kNone, std::move(text)};
}

PacketReading ParsePacket(std::string_view bytes) {
  const SplitText split = Split(bytes);
  if (split.refusal != PacketRefusal::kNone) return Refused(split.refusal);
  // Only the form is checked, as no secret is known here. Callers that need to know whether the
  // signature matches must use ReadPacket.
  if (!GoodHex(split.signature)) return Refused(PacketRefusal::kBadValue);
  return ParseLines(split.lines);
}

PacketReading ReadPacket(std::string_view bytes, const InterBbsSettings& settings) {
  PacketReading reading = ParsePacket(bytes);
  if (reading.refusal != PacketRefusal::kNone) return reading;
  const Packet& packet = reading.packet;
  if (packet.league != settings.league) return Refused(PacketRefusal::kWrongLeague);
  // `to` is the board of this one hop, not the final dest, so a packet that is to be passed on is
  // accepted here as well.
  if (!settings.address || packet.to != *settings.address) return Refused(PacketRefusal::kNotForUs);
  // Found by `from`, the neighbour that signed this copy, and not by origin, which may be a board
  // this one shares no secret with.
  const InterBbsLink* link = settings.FindLink(packet.from);
  if (link == nullptr) return Refused(PacketRefusal::kUnknownSender);
  // Split a second time because ParsePacket gives back only the packet. It cannot be refused now,
  // having passed once on the same bytes.
  const SplitText split = Split(bytes);
  // The time of the comparison does not tell how many leading digits were right, as an ordinary
  // one that stops early could.
  if (!EqualInConstantTime(split.signature,
                           DigestHex(HmacSha256(link->secret, split.signed_part)))) {
    return Refused(PacketRefusal::kBadSignature);
  }
  // A link speaks for itself; only the hub may hand on what others made. From 21:1/102, an
  // operation of origin 21:1/101 is taken only if 21:1/102 is the hub. With no hub set, from
  // differs from it always, and each link's own operations alone are taken.
  if (packet.origin != packet.from && packet.from != settings.hub) {
    return Refused(PacketRefusal::kForeignOrigin);
  }
  return reading;
}

// With last_applied 4, the numbers 3 and 4 are already applied, 5 is next and 7 is early. At the
// type's highest value the first test takes every seq, so the sum below never gets to wrap.
SequenceVerdict JudgeSequence(std::uint32_t last_applied, std::uint32_t seq) {
  if (seq <= last_applied) return SequenceVerdict::kAlreadyApplied;
  if (seq == last_applied + 1) return SequenceVerdict::kNext;
  return SequenceVerdict::kEarly;
}

// Neither from nor to is part of the name, so copies for different links and the kept copy share
// it. Origin 21:1/101, game 21:1/101#17 and seq 9 give "mv21-1-101_21-1-101-17_000000009.mvp". The
// op is not part of it either: two operations of one origin must not share a game and seq.
std::string PacketFileName(const Packet& packet) {
  std::string name = "mv" + AddressForFileName(packet.origin) + "_";
  // About no game (a leave, an ask for the results): one such file per origin and operation.
  const PacketOpRule& rule = OpRuleOf(packet.op);
  // A leave of 21:1/101 is "mv21-1-101_leave.mvp".
  if (!rule.about_a_game) return name + std::string(rule.name) + ".mvp";
  std::string seq = std::to_string(packet.seq);
  // Pads to nine digits so that names sort by number. The min keeps the unsigned difference from
  // wrapping to a huge count when seq has more than nine digits.
  seq.insert(0, 9 - std::min<std::size_t>(9, seq.size()), '0');
  return name + AddressForFileName(packet.game.home) + "-" + std::to_string(packet.game.serial) +
         "_" + seq + ".mvp";
}

// Checks the shape only: something before the ending and no leading dot, which leaves out the
// temporary files of WritePacketToBox. Other names with this ending pass too, so the content still
// has to be parsed.
bool IsPacketFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".mvp";
  return name.size() > kSuffix.size() && name[0] != '.' && name.ends_with(kSuffix);
}

}  // namespace marvolen
