// The demo server without sockets: the games' payouts, the rounds' balance accounting and
// determinism, the refusals, and the frame handling of both transports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "demo.pb.h"
#include "tools/demo-server/Conversation.h"
#include "tools/demo-server/DemoService.h"
#include "tools/demo-server/Games.h"

namespace {

using namespace DemoServer;
using testing::HasSubstr;

// Checks the demo server's game logic in memory, from the payout function up to the handling of
// raw bytes. Small builders turn a bet or a login into a Frame, the service answers it against a
// Session, and the decoding helpers cut the encoded reply and check its code before parsing the
// body. The payout test calls LineWins directly, the service tests pass frames to
// DemoService::Handle, and the conversation tests feed encoded bytes to a Conversation. Balances
// live in the service under the player id while the login lives in the session, so a test logs in
// before it bets and each test builds a service of its own.
Bytes Body(const google::protobuf::MessageLite& m) {
    const std::string s = m.SerializeAsString();
    return Bytes(s.begin(), s.end());
}

// Gives the frame unencoded, as DemoService::Handle takes it. The conversation tests take just its
// body and put the header on with EncodeFrame.
Frame Request(int code, const google::protobuf::MessageLite& m) { return {code, Body(m)}; }

// A reply frame cut back into (code, body).
Frame Cut(const Bytes& reply) {
    Frame frame;
    std::string problem;
    // A failed cut is recorded but does not end the test: the frame goes back as it stands, and
    // the code check in Decode runs on it next.
    EXPECT_TRUE(CutMessage(reply, frame, problem)) << problem;
    return frame;
}

// Cuts the reply, compares its code and then parses the body as Message. The checks are EXPECT
// because gtest's ASSERT returns without a value and so cannot stand in a function that returns a
// message.
template <class Message>
Message Decode(const Bytes& reply, int expectedCode) {
    const Frame frame = Cut(reply);
    EXPECT_EQ(frame.code, expectedCode);
    Message m;
    EXPECT_TRUE(m.ParseFromArray(frame.body.data(), static_cast<int>(frame.body.size())));
    return m;
}

// Also proves that the request was refused: a normal reply carries another code and fails the
// check in Decode.
demo::ErrorReply DecodeError(const Bytes& reply) { return Decode<demo::ErrorReply>(reply, kErrorReply); }

Frame Login(const std::string& id) {
    demo::LoginRequest r;
    r.set_player_id(id);
    return Request(kLoginRequest, r);
}
Frame SpinBet(std::int64_t bet) {
    demo::SpinRequest r;
    r.set_bet(bet);
    return Request(kSpinRequest, r);
}
Frame PlinkoBet(std::int64_t bet, int lines) {
    demo::PlinkoRequest r;
    r.set_bet(bet);
    r.set_lines(lines);
    return Request(kPlinkoRequest, r);
}
// Adds the picks as given, with no check of count, range or repeats, so that the refusal cases can
// send an empty list, 81 or the same number twice.
Frame KenoBet(std::int64_t bet, std::vector<int> picks) {
    demo::KenoRequest r;
    r.set_bet(bet);
    for (int p : picks) r.add_picks(p);
    return Request(kKenoRequest, r);
}
Frame WheelBet(std::int64_t bet) {
    demo::WheelRequest r;
    r.set_bet(bet);
    return Request(kWheelRequest, r);
}

// ---- payouts ----------------------------------------------------------------------

TEST(SlotPayoutTest, PaysEqualSymbolsFromTheLeftmostReelOnEveryLine) {
    using Screen = std::array<int, kReels * kRows>;
    // Reel by reel (3 rows each). Symbol 7 pays 200/500/1000, symbol 3 pays 30/80/150.
    const Screen allSevens{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // Payouts are hundredths of the bet, so a bet of 100 makes the win equal the table value: five
    // 7s give 1000 * 100 / 100 = 1000.
    const auto everyLine = LineWins(allSevens, 100);
    ASSERT_EQ(everyLine.size(), kWinLines.size());
    for (const LineWin& w : everyLine) EXPECT_EQ(w.win, 1000) << "line " << w.line;

    // The middle row 3 3 3 3 0: four of a kind on line 0 only (the first reel's other rows
    // differ from the middle, so no other line starts with a 3).
    const Screen fourOnMiddle{0, 3, 1, 1, 3, 2, 2, 3, 0, 0, 3, 1, 1, 0, 2};
    const auto wins = LineWins(fourOnMiddle, 100);
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].line, 0);
    EXPECT_EQ(wins[0].symbol, 3);
    EXPECT_EQ(wins[0].count, 4);
    EXPECT_EQ(wins[0].win, 80);

    // A match that skips the second reel pays nothing; wins round down to whole coins.
    const Screen gap{0, 3, 1, 1, 2, 2, 2, 3, 0, 0, 3, 1, 1, 3, 2};
    // The middle row reads 3 2 3 3 3. Four 3s are on it, but the run from the first reel ends
    // after one symbol.
    EXPECT_TRUE(LineWins(gap, 100).empty());
    const Screen three{0, 0, 1, 1, 0, 2, 2, 0, 1, 2, 2, 1, 1, 2, 1};
    // 10 * 7 / 100 is 0.7 and rounds down to 0. The line is still reported, so a listed win may be
    // worth nothing.
    const auto low = LineWins(three, 7);  // line 0: three 0s pay 10 hundredths of 7
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].win, 0);
}

// ---- rounds through the service ------------------------------------------------------

TEST(DemoServiceTest, EveryRoundTakesTheBetAndPaysItsResult) {
    // The test keeps its own balance beside the service's and compares the two after each bet, so
    // a wrong booking shows at the game that made it.
    DemoService service(42);
    Session session;
    const auto login = Decode<demo::LoginReply>(service.Handle(session, Login("alice")), kLoginRequest + kReplyOffset);
    EXPECT_EQ(login.balance(), kStartBalance);
    std::int64_t balance = kStartBalance;
    // Many rounds, so that wins and losses of every game both occur.
    for (int round = 0; round < 200; ++round) {
        const auto spin = Decode<demo::SpinReply>(service.Handle(session, SpinBet(10)), kSpinRequest + kReplyOffset);
        ASSERT_EQ(spin.symbols_size(), kReels * kRows);
        std::int64_t lineSum = 0;
        for (const auto& l : spin.lines()) lineSum += l.win();
        EXPECT_EQ(spin.win(), lineSum);
        balance += spin.win() - 10;
        // Fatal, because once the two balances differ each later comparison would fail as well and
        // hide the first cause.
        ASSERT_EQ(spin.balance(), balance);

        // Takes the three board sizes in turn: round 0 drops through 8 lines, round 1 through 12,
        // round 2 through 16, and round 3 starts again at 8.
        const int lines = std::array{8, 12, 16}[round % 3];
        const auto drop = Decode<demo::PlinkoReply>(service.Handle(session, PlinkoBet(10, lines)), kPlinkoRequest + kReplyOffset);
        ASSERT_EQ(drop.path_size(), lines);
        // The slot is the number of true steps in the path. With 8 lines it lies between 0 and 8,
        // which makes nine possible slots and as many indexes into the multiplier table.
        EXPECT_EQ(drop.slot(), std::count(drop.path().begin(), drop.path().end(), true));
        EXPECT_EQ(drop.multiplier_x100(), (*PlinkoMultipliers(lines))[drop.slot()]);
        EXPECT_EQ(drop.win(), 10 * drop.multiplier_x100() / 100);
        balance += drop.win() - 10;
        ASSERT_EQ(drop.balance(), balance);

        const std::vector<int> picks{3, 17, 40, 41, 80};
        const auto keno = Decode<demo::KenoReply>(service.Handle(session, KenoBet(10, picks)), kKenoRequest + kReplyOffset);
        // The set drops repeats, so its size falls below kKenoDrawn if a number is drawn twice. It
        // is also sorted, so its first and last elements are the smallest and largest number for
        // the range checks.
        const std::set<int> drawn(keno.drawn().begin(), keno.drawn().end());
        ASSERT_EQ(keno.drawn_size(), kKenoDrawn);
        EXPECT_EQ(drawn.size(), static_cast<std::size_t>(kKenoDrawn)) << "drawn twice";
        EXPECT_GE(*drawn.begin(), 1);
        EXPECT_LE(*drawn.rbegin(), kKenoNumbers);
        std::vector<int> hits;
        // Walks the picks, not the draw, so the expected hits stand in the order of the picks, and
        // the comparison below holds the reply to that order.
        for (int p : picks) if (drawn.count(p)) hits.push_back(p);
        EXPECT_EQ(std::vector<int>(keno.hits().begin(), keno.hits().end()), hits);
        // The 5 is the number of picks: the multiplier depends on how many were chosen as well as
        // on how many were hit.
        EXPECT_EQ(keno.multiplier_x100(), KenoMultiplier(5, static_cast<int>(hits.size())));
        balance += keno.win() - 10;
        ASSERT_EQ(keno.balance(), balance);

        const auto wheel = Decode<demo::WheelReply>(service.Handle(session, WheelBet(10)), kWheelRequest + kReplyOffset);
        EXPECT_EQ(wheel.multiplier_x100(), kWheelMultipliers.at(static_cast<std::size_t>(wheel.segment())));
        balance += wheel.win() - 10;
        ASSERT_EQ(wheel.balance(), balance);
    }
    // Reads the balance from the service by player id, not from a reply, so the stored amount is
    // checked too.
    EXPECT_EQ(service.Balance("alice"), balance);
}

TEST(DemoServiceTest, ASeedGivesEachPlayerTheSameRoundsWhateverOthersDo) {
    // Plays alice's rounds on a new service and returns the encoded replies. Comparing bytes
    // covers the balances and all other fields along with the drawn results.
    const auto rounds = [](std::uint64_t seed, bool otherPlayerFirst) {
        DemoService service(seed);
        if (otherPlayerFirst) {
            Session other;
            service.Handle(other, Login("bob"));
            // These spins draw random numbers before alice's first round. If all players shared
            // one sequence, her replies would shift and the first comparison below would fail.
            for (int i = 0; i < 5; ++i) service.Handle(other, SpinBet(5));
        }
        Session session;
        service.Handle(session, Login("alice"));
        std::vector<Bytes> replies;
        for (int i = 0; i < 5; ++i) {
            replies.push_back(service.Handle(session, SpinBet(5)));
            replies.push_back(service.Handle(session, PlinkoBet(5, 16)));
            replies.push_back(service.Handle(session, KenoBet(5, {1, 2, 3})));
            replies.push_back(service.Handle(session, WheelBet(5)));
        }
        return replies;
    };
    EXPECT_EQ(rounds(7, false), rounds(7, true));
    EXPECT_NE(rounds(7, false), rounds(8, false));
}

TEST(DemoServiceTest, RefusesBadRequestsWithAnErrorAndChangesNothing) {
    struct Case {
        const char* name;
        Frame request;
        ErrorKind kind;
        const char* message;
    };
    const Bytes garbage{0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    // Several rows sit one step past a limit: a bet of 10001 against a balance of 10000, 11 picks
    // where 10 are allowed, and an id of 65 bytes where kMaxPlayerId is 64.
    const std::vector<Case> cases{
        {"bet above the balance", SpinBet(kStartBalance + 1), ErrorKind::InsufficientBalance, "above the balance 10000"},
        {"bet above the balance, plinko", PlinkoBet(kStartBalance + 1, 8), ErrorKind::InsufficientBalance, "above the balance"},
        {"bet above the balance, keno", KenoBet(kStartBalance * 2, {5}), ErrorKind::InsufficientBalance, "above the balance"},
        {"bet above the balance, wheel", WheelBet(kStartBalance + 1), ErrorKind::InsufficientBalance, "above the balance"},
        {"no bet", SpinBet(0), ErrorKind::BadArgument, "bet 0 outside"},
        {"negative bet", WheelBet(-5), ErrorKind::BadArgument, "bet -5 outside"},
        {"plinko board that does not exist", PlinkoBet(10, 9), ErrorKind::BadArgument, "not 9"},
        {"keno without picks", KenoBet(10, {}), ErrorKind::BadArgument, "1 to 10 picks"},
        {"keno with 11 picks", KenoBet(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), ErrorKind::BadArgument, "not 11"},
        {"keno pick twice", KenoBet(10, {4, 4}), ErrorKind::BadArgument, "4 given twice"},
        {"keno pick out of range", KenoBet(10, {81}), ErrorKind::BadArgument, "81 outside"},
        {"garbage body", {kSpinRequest, garbage}, ErrorKind::BadMessage, "demo.SpinRequest"},
        {"unknown code", {-7, {}}, ErrorKind::UnknownCode, "code -7"},
        {"empty player id", Login(""), ErrorKind::BadArgument, "player id"},
        {"long player id", Login(std::string(kMaxPlayerId + 1, 'x')), ErrorKind::BadArgument, "65 bytes"},
    };
    // One service and one session serve all rows, so a refusal that left something changed would
    // also show in the rows after it.
    DemoService service(1);
    Session session;
    service.Handle(session, Login("carol"));
    for (const Case& c : cases) {
        const auto error = DecodeError(service.Handle(session, c.request));
        // The error names the code of the request it answers, even for a code the service does not
        // know, such as -7.
        EXPECT_EQ(error.request(), c.request.code) << c.name;
        EXPECT_EQ(error.kind(), static_cast<int>(c.kind)) << c.name;
        EXPECT_THAT(error.message(), HasSubstr(c.message)) << c.name;
        EXPECT_EQ(service.Balance("carol"), kStartBalance) << c.name;
        // Matters for the two refused logins: the session must stay with carol and not take the
        // empty or overlong id.
        EXPECT_EQ(session.playerId, "carol") << c.name;
    }

    // A whole-balance bet is taken; before a login nothing is.
    Session fresh;
    // The login belongs to the session: carol is logged in on the same service, yet this new
    // session may not bet.
    EXPECT_EQ(DecodeError(service.Handle(fresh, SpinBet(1))).kind(), static_cast<int>(ErrorKind::NotLoggedIn));
    const auto allIn = Decode<demo::WheelReply>(service.Handle(session, WheelBet(kStartBalance)), kWheelRequest + kReplyOffset);
    // The whole 10000 is staked, so the balance after the round is 10000 - 10000 + win, which is
    // the win alone.
    EXPECT_EQ(allIn.balance(), allIn.win());
}

// ---- frame handling --------------------------------------------------------------------

TEST(ConversationTest, CutsTcpFramesAnyWayTheyArriveAndEndsAtABadLength) {
    DemoService service(1);
    const Bytes login = EncodeFrame(kLoginRequest, Login("dan").body);
    const Bytes spin = EncodeFrame(kSpinRequest, SpinBet(10).body);

    Conversation oneByOne(service);
    std::vector<Bytes> replies;
    for (std::uint8_t b : login) {
        // Each call hands over one byte from a loop variable that is gone afterwards, so a reply
        // can come only if the conversation keeps the bytes it has seen.
        auto out = oneByOne.OnBytes(std::span(&b, 1));
        ASSERT_FALSE(out.close);
        replies.insert(replies.end(), out.replies.begin(), out.replies.end());
    }
    ASSERT_EQ(replies.size(), 1u) << "answered once, when the last byte arrived";
    EXPECT_EQ(Cut(replies[0]).code, kLoginRequest + kReplyOffset);

    Conversation together(service);
    // This conversation starts with no login. The spin is served because the login ahead of it in
    // the same chunk is handled first, so the order of the frames counts.
    Bytes both = login;
    both.insert(both.end(), spin.begin(), spin.end());
    const auto two = together.OnBytes(both);
    ASSERT_EQ(two.replies.size(), 2u);
    EXPECT_EQ(Cut(two.replies[1]).code, kSpinRequest + kReplyOffset);

    struct Bad {
        const char* name;
        Bytes header;
        const char* message;
    };
    // The length is four bytes, high byte first and signed, and it counts the two code bytes,
    // hence the minimum of 2. So 00 00 10 01 reads as 4097, one above the limit, and 80 00 00 00
    // as -2147483648.
    const std::vector<Bad> bad{
        {"length 1", {0, 0, 0, 1, 0, 2}, "frame length 1 outside 2 to 4096"},
        {"negative length", {0x80, 0, 0, 0, 0, 2}, "frame length -2147483648"},
        {"length beyond the limit", {0, 0, 0x10, 0x01, 0, 2}, "frame length 4097"},
    };
    for (const Bad& b : bad) {
        Conversation c(service);
        Bytes stream = login;  // a good frame first is still answered
        stream.insert(stream.end(), b.header.begin(), b.header.end());
        const auto out = c.OnBytes(stream);
        EXPECT_TRUE(out.close) << b.name;
        // The replies are the login's and then the error. Both are handed out together with the
        // close flag, so the sender has to write them before it ends the connection.
        ASSERT_EQ(out.replies.size(), 2u) << b.name;
        const auto error = DecodeError(out.replies[1]);
        EXPECT_EQ(error.kind(), static_cast<int>(ErrorKind::MalformedFrame)) << b.name;
        EXPECT_THAT(error.message(), HasSubstr(b.message)) << b.name;
    }

    Conversation truncated(service);
    // One byte short is no error on a stream, as the rest may still come. A WebSocket message is
    // complete when it arrives, so the next test expects an error for the same cut.
    const auto partial = truncated.OnBytes(std::span(spin.data(), spin.size() - 1));
    EXPECT_TRUE(partial.replies.empty());
    EXPECT_FALSE(partial.close);
}

TEST(ConversationTest, AnswersEveryWebSocketMessageAndKeepsTheConnection) {
    DemoService service(1);
    // All rows share this conversation, and the good login stands last, so its reply also proves
    // that the four refusals before it left the connection usable.
    Conversation c(service);
    const Bytes login = EncodeFrame(kLoginRequest, Login("erin").body);
    struct Case {
        const char* name;
        Bytes message;
        bool binary;
        const char* problem;  // empty: answered as a request
    };
    Bytes withTrailer = login;
    // The length field decides where the body ends, so the extra byte is not parsed as part of the
    // login.
    withTrailer.push_back(0xEE);
    const std::vector<Case> cases{
        {"header cut short", {0, 0, 0}, true, "holds no frame header"},
        {"body cut short", Bytes(login.begin(), login.end() - 1), true, "cut short"},
        {"length below 2", {0, 0, 0, 0, 0, 1}, true, "frame length 0"},
        {"text message", login, false, "text message"},
        {"bytes after the body are ignored", withTrailer, true, ""},
    };
    for (const Case& k : cases) {
        const auto out = c.OnMessage(k.message, k.binary);
        EXPECT_FALSE(out.close) << k.name;
        ASSERT_EQ(out.replies.size(), 1u) << k.name;
        if (*k.problem) {
            EXPECT_THAT(DecodeError(out.replies[0]).message(), HasSubstr(k.problem)) << k.name;
        } else {
            EXPECT_EQ(Decode<demo::LoginReply>(out.replies[0], kLoginRequest + kReplyOffset).player_id(), "erin");
        }
    }
}

}  // namespace
