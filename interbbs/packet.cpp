#include "interbbs/packet.h"

#include <array>
#include <charconv>
#include <vector>

#include "interbbs/crypto.h"

namespace marvolen {
namespace {

constexpr std::string_view kFirstLine = "MARVOLEN-INTERBBS 1";
constexpr std::string_view kSignatureName = "sig";

// The operation's own lines, in the order they are written.
enum Field : unsigned {
  kPlayer = 1u << 0,
  kBoard = 1u << 1,
  kDrawOffers = 1u << 2,
  kDaysPerMove = 1u << 3,
  kAddress = 1u << 4,
  kSide = 1u << 5,
  kPath = 1u << 6,
  kAnswer = 1u << 7,
  kMessage = 1u << 8,
  kDigest = 1u << 9,
};
constexpr std::array<std::pair<Field, std::string_view>, 10> kFieldNames = {{
    {kPlayer, "player"},
    {kBoard, "board"},
    {kDrawOffers, "draw-offers"},
    {kDaysPerMove, "days-per-move"},
    {kAddress, "address"},
    {kSide, "side"},
    {kPath, "path"},
    {kAnswer, "answer"},
    {kMessage, "message"},
    {kDigest, "digest"},
}};

struct OpRule {
  PacketOp op;
  std::string_view name;
  unsigned required;
  unsigned optional;
  bool about_a_game;  // has game and seq lines
  bool to_everyone;   // dest is "*"; otherwise one board
  bool from_home;     // only the game's home board makes it
};
constexpr OpRule kOpRules[] = {
    {PacketOp::kOffer, "offer", kPlayer | kBoard, kDrawOffers | kDaysPerMove, true, true, true},
    {PacketOp::kJoin, "join", kPlayer | kBoard, 0, true, false, false},
    {PacketOp::kJoined, "joined", kPlayer | kBoard, kAddress | kMessage, true, true, true},
    {PacketOp::kTurn, "turn", kSide | kPath | kDigest, kMessage, true, false, false},
    {PacketOp::kMessage, "message", kSide | kMessage, 0, true, false, false},
    {PacketOp::kGiveUp, "giveup", kSide | kDigest, kMessage, true, false, false},
    {PacketOp::kGone, "gone", 0, 0, true, true, true},
    {PacketOp::kLeave, "leave", 0, 0, false, true, false},
    {PacketOp::kDrawOffer, "draw-offer", kSide | kDigest, kMessage, true, false, false},
    {PacketOp::kDrawAnswer, "draw-answer", kSide | kAnswer | kDigest, kMessage, true, false, false},
    {PacketOp::kTimeLost, "time-lost", kSide | kDigest, 0, true, false, true},
};

const OpRule* RuleOf(PacketOp op) {
  for (const OpRule& rule : kOpRules) {
    if (rule.op == op) return &rule;
  }
  return nullptr;
}
const OpRule* RuleNamed(std::string_view name) {
  for (const OpRule& rule : kOpRules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

bool IsControl(unsigned char c) { return c < 32 || c == 127 || c == 255; }

bool GoodLeague(std::string_view name) {
  if (name.empty() || name.size() > kMaxLeagueNameLength) return false;
  for (char c : name) {
    const bool good = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!good) return false;
  }
  return true;
}

// A square as typed on the board: a row letter A-H and a column digit 0-7.
bool GoodSquare(std::string_view text) {
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'H' && text[1] >= '0' && text[1] <= '7';
}

// "F2-E3" (one step) or "F2xD4" with up to twelve captures "F2xD4xB6...": its form only; whether
// the move is legal is for the board that applies it.
bool GoodPath(std::string_view path) {
  if (path.size() < 5 || path.size() > 2 + 3 * 12 || (path.size() - 2) % 3 != 0) return false;
  const char separator = path[2];
  if (separator != '-' && separator != 'x') return false;
  if (separator == '-' && path.size() != 5) return false;
  for (std::size_t at = 0; at < path.size(); at += 3) {
    if (!GoodSquare(path.substr(at, 2))) return false;
    if (at + 2 < path.size() && path[at + 2] != separator) return false;
  }
  return true;
}

bool GoodHex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The packet's lines after the first, split into name and value; the signature's line
// separately, with the bytes it signs.
struct Line {
  std::string_view name;
  std::string_view value;
};
struct SplitText {
  PacketRefusal refusal = PacketRefusal::kNone;
  std::vector<Line> lines;       // between the first line and the signature
  std::string_view signed_part;  // every byte before "sig: "
  std::string_view signature;
};

SplitText Split(std::string_view bytes) {
  SplitText split;
  if (bytes.size() > kMaxPacketSize) return {PacketRefusal::kTooLong, {}, {}, {}};
  const std::size_t first_end = bytes.find('\n');
  if (bytes.substr(0, first_end) != kFirstLine) {
    // A cut-off first line is a truncated packet; anything else is not one of ours.
    const bool cut = first_end == std::string_view::npos && kFirstLine.starts_with(bytes);
    return {cut ? PacketRefusal::kTruncated : PacketRefusal::kNotAPacket, {}, {}, {}};
  }
  std::size_t at = first_end + 1;
  while (true) {
    if (at >= bytes.size()) return {PacketRefusal::kTruncated, {}, {}, {}};
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return {PacketRefusal::kTruncated, {}, {}, {}};
    const std::string_view text = bytes.substr(at, end - at);
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos || colon == 0) {
      return {PacketRefusal::kMalformedLine, {}, {}, {}};
    }
    for (char c : text) {
      if (IsControl(static_cast<unsigned char>(c)))
        return {PacketRefusal::kMalformedLine, {}, {}, {}};
    }
    const Line line{text.substr(0, colon), text.substr(colon + 2)};
    if (line.name == kSignatureName) {
      if (end + 1 != bytes.size()) return {PacketRefusal::kUnexpectedLine, {}, {}, {}};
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
  explicit LineCursor(const std::vector<Line>& lines) : lines_(lines) {}
  std::optional<std::string_view> Take(std::string_view name) {
    if (next_ < lines_.size() && lines_[next_].name == name) return lines_[next_++].value;
    return std::nullopt;
  }
  bool AtEnd() const { return next_ == lines_.size(); }

 private:
  const std::vector<Line>& lines_;
  std::size_t next_ = 0;
};

PacketReading Refused(PacketRefusal refusal) { return PacketReading{refusal, {}}; }

PacketReading ParseLines(const std::vector<Line>& lines) {
  LineCursor cursor(lines);
  Packet packet;
  const auto address = [&](std::string_view name, FtnAddress& out) -> PacketRefusal {
    const std::optional<std::string_view> value = cursor.Take(name);
    if (!value) return PacketRefusal::kUnexpectedLine;
    const std::optional<FtnAddress> parsed = ParseFtnAddress(*value);
    if (!parsed) return PacketRefusal::kBadValue;
    out = *parsed;
    return PacketRefusal::kNone;
  };
  const std::optional<std::string_view> league = cursor.Take("league");
  if (!league) return Refused(PacketRefusal::kUnexpectedLine);
  if (!GoodLeague(*league)) return Refused(PacketRefusal::kBadValue);
  packet.league = std::string(*league);
  if (PacketRefusal r = address("origin", packet.origin); r != PacketRefusal::kNone) {
    return Refused(r);
  }
  const std::optional<std::string_view> dest = cursor.Take("dest");
  if (!dest) return Refused(PacketRefusal::kUnexpectedLine);
  if (*dest != "*") {
    packet.dest = ParseFtnAddress(*dest);
    if (!packet.dest) return Refused(PacketRefusal::kBadValue);
  }
  if (PacketRefusal r = address("from", packet.from); r != PacketRefusal::kNone) return Refused(r);
  if (PacketRefusal r = address("to", packet.to); r != PacketRefusal::kNone) return Refused(r);
  const std::optional<std::string_view> game = cursor.Take("game");
  bool has_game = false;
  if (game) {
    const std::optional<LeagueGameId> id = ParseLeagueGameId(*game);
    if (!id) return Refused(PacketRefusal::kBadValue);
    packet.game = *id;
    const std::optional<std::string_view> seq = cursor.Take("seq");
    if (!seq) return Refused(PacketRefusal::kUnexpectedLine);
    const std::optional<std::uint32_t> seq_value = ParsePacketCount(*seq, kMaxPacketSequence);
    if (!seq_value) return Refused(PacketRefusal::kBadValue);
    packet.seq = *seq_value;
    has_game = true;
  }
  const std::optional<std::string_view> op = cursor.Take("op");
  if (!op) return Refused(PacketRefusal::kUnexpectedLine);
  const OpRule* rule = RuleNamed(*op);
  if (!rule) return Refused(PacketRefusal::kBadValue);
  packet.op = rule->op;
  if (has_game != rule->about_a_game) return Refused(PacketRefusal::kUnexpectedLine);
  for (const auto& [field, name] : kFieldNames) {
    const bool allowed = ((rule->required | rule->optional) & field) != 0;
    const std::optional<std::string_view> value = allowed ? cursor.Take(name) : std::nullopt;
    if (!value) {
      if (rule->required & field) return Refused(PacketRefusal::kUnexpectedLine);
      continue;
    }
    bool good = false;
    switch (field) {
      case kPlayer:
        good = GoodPacketText(*value, kMaxPacketPlayerLength, false);
        packet.player = std::string(*value);
        break;
      case kBoard:
        good = GoodPacketText(*value, kMaxPacketBoardLength, false);
        packet.board = std::string(*value);
        break;
      case kDrawOffers:
        good = *value == "yes";  // written only when they are allowed
        packet.draw_offers = good;
        break;
      case kDaysPerMove: {
        const std::optional<std::uint32_t> days = ParsePacketCount(*value, kMaxDaysPerMove);
        good = days.has_value();
        packet.days_per_move = days ? static_cast<int>(*days) : 0;
        break;
      }
      case kAnswer:
        good = *value == "accept" || *value == "decline";
        packet.draw_accepted = *value == "accept";
        break;
      case kAddress:
        packet.address = ParseFtnAddress(*value);
        good = packet.address.has_value();
        break;
      case kSide:
        good = *value == "1" || *value == "2";
        packet.side = good ? (*value)[0] - '0' : 0;
        break;
      case kPath:
        good = GoodPath(*value);
        packet.path = std::string(*value);
        break;
      case kMessage:
        good = GoodPacketText(*value, kMaxPacketMessageLength, true);
        packet.message = std::string(*value);
        break;
      case kDigest:
        good = GoodHex(*value);
        packet.digest = std::string(*value);
        break;
    }
    if (!good) return Refused(PacketRefusal::kBadValue);
  }
  // Whatever is left is a line out of order, a second copy, or one the operation has not.
  if (!cursor.AtEnd()) return Refused(PacketRefusal::kUnexpectedLine);
  // Lines that must agree.
  if (rule->to_everyone != !packet.dest.has_value()) return Refused(PacketRefusal::kInconsistent);
  if (rule->from_home && packet.origin != packet.game.home) {
    return Refused(PacketRefusal::kInconsistent);
  }
  if (packet.op == PacketOp::kJoin &&
      (packet.dest != packet.game.home || packet.origin == packet.game.home)) {
    return Refused(PacketRefusal::kInconsistent);
  }
  if (packet.dest == packet.origin || packet.from == packet.to) {
    return Refused(PacketRefusal::kInconsistent);
  }
  return PacketReading{PacketRefusal::kNone, std::move(packet)};
}

std::string Unsigned(const Packet& packet) {
  const OpRule* rule = RuleOf(packet.op);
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
  const unsigned wanted = rule->required | rule->optional;
  if (wanted & kPlayer) line("player", packet.player);
  if (wanted & kBoard) line("board", packet.board);
  if ((wanted & kDrawOffers) && packet.draw_offers) line("draw-offers", "yes");
  if ((wanted & kDaysPerMove) && packet.days_per_move > 0) {
    line("days-per-move", std::to_string(packet.days_per_move));
  }
  if ((wanted & kAddress) && packet.address) line("address", FtnAddressText(*packet.address));
  if (wanted & kSide) line("side", std::to_string(packet.side));
  if (wanted & kPath) line("path", packet.path);
  if (wanted & kAnswer) line("answer", packet.draw_accepted ? "accept" : "decline");
  if ((wanted & kMessage) && packet.message) line("message", *packet.message);
  if (wanted & kDigest) line("digest", packet.digest);
  return text;
}

std::string AddressForFileName(const FtnAddress& address) {
  return std::to_string(address.zone) + "-" + std::to_string(address.net) + "-" +
         std::to_string(address.node);
}

}  // namespace

bool GoodPacketText(std::string_view text, std::size_t limit, bool may_be_empty) {
  if (text.size() > limit || (text.empty() && !may_be_empty)) return false;
  for (char c : text) {
    if (IsControl(static_cast<unsigned char>(c))) return false;
  }
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

std::optional<std::uint32_t> ParsePacketCount(std::string_view text, std::uint32_t max) {
  if (text.empty() || text.size() > 9 || text[0] == '0') return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  if (number > max) return std::nullopt;
  return number;
}

std::optional<LeagueGameId> ParseLeagueGameId(std::string_view text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::optional<FtnAddress> home = ParseFtnAddress(text.substr(0, hash));
  const std::optional<std::uint32_t> serial =
      ParsePacketCount(text.substr(hash + 1), kMaxGameSerial);
  if (!home || !serial) return std::nullopt;
  return LeagueGameId{*home, *serial};
}

std::string LeagueGameIdText(const LeagueGameId& id) {
  return FtnAddressText(id.home) + "#" + std::to_string(id.serial);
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
  return "refused";
}

PacketEncoding EncodePacket(const Packet& packet, std::string_view secret) {
  std::string text = Unsigned(packet);
  const std::string signature = DigestHex(HmacSha256(secret, text));
  text.append(kSignatureName).append(": ").append(signature).append("\n");
  PacketReading back = ParsePacket(text);
  if (back.refusal != PacketRefusal::kNone) return PacketEncoding{back.refusal, ""};
  if (!(back.packet == packet)) return PacketEncoding{PacketRefusal::kBadValue, ""};
  return PacketEncoding{PacketRefusal::kNone, std::move(text)};
}

PacketReading ParsePacket(std::string_view bytes) {
  const SplitText split = Split(bytes);
  if (split.refusal != PacketRefusal::kNone) return Refused(split.refusal);
  if (!GoodHex(split.signature)) return Refused(PacketRefusal::kBadValue);
  return ParseLines(split.lines);
}

PacketReading ReadPacket(std::string_view bytes, const InterBbsSettings& settings) {
  PacketReading reading = ParsePacket(bytes);
  if (reading.refusal != PacketRefusal::kNone) return reading;
  const Packet& packet = reading.packet;
  if (packet.league != settings.league) return Refused(PacketRefusal::kWrongLeague);
  if (!settings.address || packet.to != *settings.address) return Refused(PacketRefusal::kNotForUs);
  const InterBbsLink* link = settings.FindLink(packet.from);
  if (link == nullptr) return Refused(PacketRefusal::kUnknownSender);
  const SplitText split = Split(bytes);
  if (!EqualInConstantTime(split.signature,
                           DigestHex(HmacSha256(link->secret, split.signed_part)))) {
    return Refused(PacketRefusal::kBadSignature);
  }
  if (packet.origin != packet.from && packet.from != settings.hub) {
    return Refused(PacketRefusal::kForeignOrigin);
  }
  return reading;
}

SequenceVerdict JudgeSequence(std::uint32_t last_applied, std::uint32_t seq) {
  if (seq <= last_applied) return SequenceVerdict::kAlreadyApplied;
  if (seq == last_applied + 1) return SequenceVerdict::kNext;
  return SequenceVerdict::kEarly;
}

std::string PacketFileName(const Packet& packet) {
  std::string name = "mv" + AddressForFileName(packet.origin) + "_";
  if (packet.op == PacketOp::kLeave) return name + "leave.mvp";
  std::string seq = std::to_string(packet.seq);
  seq.insert(0, 9 - std::min<std::size_t>(9, seq.size()), '0');
  return name + AddressForFileName(packet.game.home) + "-" + std::to_string(packet.game.serial) +
         "_" + seq + ".mvp";
}

bool IsPacketFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".mvp";
  return name.size() > kSuffix.size() && name[0] != '.' && name.ends_with(kSuffix);
}

std::string PacketText(std::string_view text, std::size_t limit) {
  std::string clean;
  for (char c : text) clean += IsControl(static_cast<unsigned char>(c)) ? ' ' : c;
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  clean = clean.substr(first, limit);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

}  // namespace marvolen
