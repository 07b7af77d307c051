#pragma once
// The demo's game server without its sockets: the players' balances and random numbers,
// and the answer to every request frame. Requests and replies are the pb messages of
// demo/proto/demo.proto (libprotobuf stays inside DemoService.cpp).
//
// Each player has a balance (kStartBalance at the first login) and a random sequence of
// its own, seeded from the server's seed and the player id, so a player's rounds do not
// depend on what other players do: with the same seed the same player sees the same
// results in the same order. Both live as long as the server, across reconnections.
//
// Every request gets exactly one reply frame; a refused one gets an ErrorReply (code
// kErrorReply) naming what was wrong, and changes nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "tools/demo-server/Frames.h"
#include "tools/demo-server/Rng.h"

namespace DemoServer {

inline constexpr std::int64_t kStartBalance = 10000;
inline constexpr std::int64_t kMaxBet = 1000000;
inline constexpr std::size_t kMaxPlayerId = 64;

/// The codes of demo.proto's MsgCode.
enum Code : int {
    kLoginRequest = 1,
    kSpinRequest = 2,
    kPlinkoRequest = 3,
    kKenoRequest = 4,
    kWheelRequest = 5,
    kReplyOffset = 100,  // a reply's code is its request's plus this
    kErrorReply = 900,
};

/// demo.proto's ErrorKind.
enum class ErrorKind : int {
    MalformedFrame = 1,
    BadMessage = 2,
    UnknownCode = 3,
    NotLoggedIn = 4,
    BadArgument = 5,
    InsufficientBalance = 6,
};

/// One connection's state: who it logged in as.
struct Session {
    std::string playerId;  // empty before a login
};

class DemoService {
public:
    explicit DemoService(std::uint64_t seed);
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    /// The reply frame to one request.
    Bytes Handle(Session& session, const Frame& request);

    /// An ErrorReply frame.
    static Bytes ErrorFrame(int request, ErrorKind kind, const std::string& message);

    /// The balance of a player, or -1 when it never logged in.
    std::int64_t Balance(const std::string& playerId) const;

private:
    struct Player {
        std::int64_t balance = kStartBalance;
        Rng rng;
    };
    Player* Current(const Session& session);

    std::uint64_t seed_;
    std::map<std::string, Player, std::less<>> players_;
};

}  // namespace DemoServer
