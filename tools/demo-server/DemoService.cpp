/*
 * Answers each request frame with one reply frame and keeps the players' balances and random
 * generators. Handle picks a case by message code, parses the body, finds the session's player and
 * checks the arguments before it plays a game and settles the balance. A step that refuses throws
 * a Refusal, which Handle turns into an error frame, so a refused bet costs nothing and draws
 * nothing. Login has to come first, because it writes the player id that the games look up.
 */
#include "tools/demo-server/DemoService.h"

#include <optional>

#include "demo.pb.h"
#include "tools/demo-server/Games.h"

namespace DemoServer {

namespace {

// A refusal on its way to an ErrorReply.
struct Refusal {
    ErrorKind kind;
    std::string message;
};

// 64-bit FNV-1a; the product is meant to wrap modulo 2^64. Reading the text as unsigned char keeps
// byte 0x80 at 128, where a signed char would extend its sign into the upper bits of h.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

Bytes Reply(int requestCode, const google::protobuf::MessageLite& message) {
    // Kept in a named local because the span below only points into it.
    const std::string body = message.SerializeAsString();
    return EncodeFrame(requestCode + kReplyOffset,
                       std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}

// Throws instead of returning a half-filled message, so call it only inside Handle's try.
template <class Message>
Message Parse(const Frame& request) {
    Message message;
    if (!message.ParseFromArray(request.body.data(), static_cast<int>(request.body.size()))) {
        throw Refusal{ErrorKind::BadMessage, "body is not a " + message.GetTypeName()};
    }
    return message;
}

// The range test also guards the settling: a bet of -5 would pass the balance test and then raise
// the balance by 5. A bet equal to the balance is allowed, and a balance of 0 refuses every bet.
void CheckBet(std::int64_t bet, std::int64_t balance) {
    if (bet < 1 || bet > kMaxBet) {
        throw Refusal{ErrorKind::BadArgument, "bet " + std::to_string(bet) + " outside 1 to " + std::to_string(kMaxBet)};
    }
    if (bet > balance) {
        throw Refusal{ErrorKind::InsufficientBalance,
                      "bet " + std::to_string(bet) + " above the balance " + std::to_string(balance)};
    }
}

}  // namespace

DemoService::DemoService(std::uint64_t seed) : seed_(seed) {}
DemoService::~DemoService() = default;

Bytes DemoService::ErrorFrame(int request, ErrorKind kind, const std::string& message) {
    demo::ErrorReply reply;
    reply.set_request(request);
    // The number is carried over unchanged, so both enums must give each kind the same value.
    reply.set_kind(static_cast<demo::ErrorKind>(kind));
    reply.set_message(message);
    // Reply adds kReplyOffset, so it is taken off first and the frame leaves with exactly
    // kErrorReply. The refused request's own code travels in the body.
    return Reply(kErrorReply - kReplyOffset, reply);
}

// Gives -1 for an id that has not logged in, which keeps it apart from a player whose balance is
// 0.
std::int64_t DemoService::Balance(const std::string& playerId) const {
    const auto it = players_.find(playerId);
    return it == players_.end() ? -1 : it->second.balance;
}

// Never returns null. A session with an empty id finds no player, since login refuses empty ids.
DemoService::Player* DemoService::Current(const Session& session) {
    const auto it = players_.find(session.playerId);
    if (it == players_.end()) throw Refusal{ErrorKind::NotLoggedIn, "log in before playing"};
    return &it->second;
}

Bytes DemoService::Handle(Session& session, const Frame& request) {
    try {
        switch (request.code) {
            case kLoginRequest: {
                const auto login = Parse<demo::LoginRequest>(request);
                const std::string& id = login.player_id();
                // The length is counted in bytes, so a UTF-8 letter such as é counts as two.
                if (id.empty() || id.size() > kMaxPlayerId) {
                    throw Refusal{ErrorKind::BadArgument, "player id of " + std::to_string(id.size()) +
                                                              " bytes, not 1 to " + std::to_string(kMaxPlayerId)};
                }
                auto it = players_.find(id);
                // A known id keeps its balance and its place in the random sequence; logging in
                // again does not refill it. Mixing the id's hash into the seed gives players
                // different starting values, while the same seed and id start alike in a new
                // service.
                if (it == players_.end()) it = players_.emplace(id, Player{kStartBalance, Rng(seed_ ^ Fnv1a(id))}).first;
                // Set only after the checks, so a failed login leaves the session's earlier player
                // in place, and a good one under another id switches players.
                session.playerId = id;
                demo::LoginReply reply;
                reply.set_player_id(id);
                reply.set_balance(it->second.balance);
                return Reply(request.code, reply);
            }
            case kSpinRequest: {
                const auto spin = Parse<demo::SpinRequest>(request);
                Player& player = *Current(session);
                CheckBet(spin.bet(), player.balance);
                const SpinResult result = Spin(player.rng, spin.bet());
                // Stake and win settle in one step: from 100, a bet of 10 that wins 25 leaves 115,
                // and one that wins 0 leaves 90. The reply's balance is read after this.
                player.balance += result.win - spin.bet();
                demo::SpinReply reply;
                for (int s : result.symbols) reply.add_symbols(s);
                for (const LineWin& w : result.lines) {
                    demo::WinLine* line = reply.add_lines();
                    line->set_line(w.line);
                    line->set_symbol(w.symbol);
                    line->set_count(w.count);
                    line->set_win(w.win);
                }
                reply.set_win(result.win);
                reply.set_balance(player.balance);
                return Reply(request.code, reply);
            }
            case kPlinkoRequest: {
                const auto drop = Parse<demo::PlinkoRequest>(request);
                Player& player = *Current(session);
                // Tested ahead of the bet, so a request with both wrong is told about its lines.
                if (!PlinkoMultipliers(drop.lines())) {
                    throw Refusal{ErrorKind::BadArgument, "plinko has 8, 12 or 16 lines, not " + std::to_string(drop.lines())};
                }
                CheckBet(drop.bet(), player.balance);
                const PlinkoResult result = Drop(player.rng, drop.lines(), drop.bet());
                player.balance += result.win - drop.bet();
                demo::PlinkoReply reply;
                reply.set_lines(drop.lines());
                reply.set_slot(result.slot);
                for (bool right : result.path) reply.add_path(right);
                reply.set_multiplier_x100(result.multiplierX100);
                reply.set_win(result.win);
                reply.set_balance(player.balance);
                return Reply(request.code, reply);
            }
            case kKenoRequest: {
                const auto ticket = Parse<demo::KenoRequest>(request);
                Player& player = *Current(session);
                const std::vector<int> picks(ticket.picks().begin(), ticket.picks().end());
                // An empty result means the ticket is fine; otherwise it holds the text for the
                // client. This comes before Draw, so a refused ticket does not move the player's
                // generator.
                if (auto problem = KenoTicketProblem(picks)) throw Refusal{ErrorKind::BadArgument, *problem};
                CheckBet(ticket.bet(), player.balance);
                const KenoResult result = Draw(player.rng, picks, ticket.bet());
                player.balance += result.win - ticket.bet();
                demo::KenoReply reply;
                for (int n : result.drawn) reply.add_drawn(n);
                for (int n : result.hits) reply.add_hits(n);
                reply.set_multiplier_x100(result.multiplierX100);
                reply.set_win(result.win);
                reply.set_balance(player.balance);
                return Reply(request.code, reply);
            }
            case kWheelRequest: {
                const auto wheel = Parse<demo::WheelRequest>(request);
                Player& player = *Current(session);
                // The bet is the one argument to check here.
                CheckBet(wheel.bet(), player.balance);
                const WheelResult result = SpinWheel(player.rng, wheel.bet());
                player.balance += result.win - wheel.bet();
                demo::WheelReply reply;
                reply.set_segment(result.segment);
                reply.set_multiplier_x100(result.multiplierX100);
                reply.set_win(result.win);
                reply.set_balance(player.balance);
                return Reply(request.code, reply);
            }
            default:
                // Answered like other refusals; Conversation does not close the connection for it.
                throw Refusal{ErrorKind::UnknownCode, "unknown message code " + std::to_string(request.code)};
        }
    } catch (const Refusal& refusal) {
        // Only a Refusal becomes a reply; other exceptions, such as std::bad_alloc, pass on to the
        // caller.
        return ErrorFrame(request.code, refusal.kind, refusal.message);
    }
}

}  // namespace DemoServer
