/*
 * Connects script handlers to one WebSocketClient at a time and delivers its traffic from the
 * frame update. StartConnect builds a client whose callbacks forward to the Socket_ methods;
 * Update runs that client, which lets binary messages be cut into packets and queued, then moves
 * the queue into two parallel lists and calls ReceivePkgHandle for their entries. Handlers may
 * call back into this object, even to replace the connection, so Update keeps retired clients
 * alive and the handlers are copied before they are called. The script registration is at the end.
 */
#include "net/OrvaneWebSocket.h"

#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "net/MessageQueue.h"
#include "net/WebSocketTypes.h"
#include "net/WsPacketCutter.h"

namespace Orvane {

namespace {
// Passed to the queue and reserved in both delivery lists. For the lists it is only a starting
// capacity: a batch of more than 10 packets makes them grow.
constexpr int kQueueCapacity = 10;
}

OrvaneWebSocket::~OrvaneWebSocket() = default;

void OrvaneWebSocket::StartConnect(const std::string& url) {
    address = url;
    if (socket) {
        // The callbacks are cleared before Close, so that closing the replaced connection cannot
        // reach the scripts.
        socket->OnOpen = nullptr;
        socket->OnMessage = nullptr;
        socket->OnClose = nullptr;
        socket->OnError = nullptr;
        socket->Close();
        // The move leaves socket null, so if building the next client throws, no closed client is
        // left behind as the current one.
        Retire(std::move(socket));
    }
    socket = std::make_unique<WebSocketClient>(url);
    // The callbacks hold a plain pointer to this component. That works because the component owns
    // the client, in socket or in retired_, and so outlives it.
    socket->OnOpen = [this] { Socket_OnOpen(); };
    socket->OnMessage = [this](WebSocketClient::MessageType type, std::vector<std::uint8_t> data) {
        Socket_OnMessage(type, std::move(data));
    };
    socket->OnClose = [this](std::uint16_t code, std::string reason) { Socket_OnClose(code, std::move(reason)); };
    socket->OnError = [this](std::string message) { Socket_OnError(std::move(message)); };
    socket->Connect();
    mReceiveMsgQueue = std::make_unique<Networks::MessageQueue>(kQueueCapacity);
    // When a handler called from Update gets here, these are the lists that Update is walking;
    // emptying them stops its loop before any more packets of the old connection go out.
    mTempMsgList = {};
    mTempMsgList.reserve(kQueueCapacity);
    mTemCodelList = {};
    mTemCodelList.reserve(kQueueCapacity);
}

void OrvaneWebSocket::SendMessage(const std::vector<std::uint8_t>& msgObj) {
    if (!socket) return;
    const WebSocketClient::State state = socket->state();
    if (state == WebSocketClient::State::Open || state == WebSocketClient::State::Connecting) socket->Send(msgObj);
}

void OrvaneWebSocket::CloseConnect() {
    if (socket && socket->state() != WebSocketClient::State::Closed) {
        // Only the closing callbacks are removed. The client stays in socket, and OnMessage and
        // the queue stay in place, so packets queued before the close still reach
        // ReceivePkgHandle.
        socket->OnClose = nullptr;
        socket->OnError = nullptr;
        socket->Close();
    } else {
        Engine::Log::Info("CloseConnect  false");
    }
}

bool OrvaneWebSocket::IsConnect() const {
    if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable) return false;
    if (!socket) return false;
    const WebSocketClient::State state = socket->state();
    return state == WebSocketClient::State::Open || state == WebSocketClient::State::Connecting;
}

void OrvaneWebSocket::Dispose() {
    MonoSingleton::Dispose();
    if (socket) socket->Close();
}

std::uint16_t OrvaneWebSocket::ScriptCloseCode(std::uint16_t code) {
    // For example, 1000, 1006 and 1015 pass unchanged, while 1012 and 4000 both become 65534.
    return (code >= 1000 && code <= 1011) || code == 1015 ? code : kOtherCloseCode;
}

void OrvaneWebSocket::Update() {
    // A handler may replace the connection whose notifications are being delivered; the
    // old client stays alive until this update is over.
    updating_ = true;
    // A destructor does this so that early returns and errors from handlers also reset the flag.
    // It is declared before clearLists and therefore runs after it: the lists are emptied first,
    // then the retired clients are destroyed.
    struct EndUpdate {
        OrvaneWebSocket& self;
        ~EndUpdate() {
            self.updating_ = false;
            self.retired_.clear();
        }
    } endUpdate{*this};

    // The plain pointer stays valid if a handler calls StartConnect, because moving the owner into
    // retired_ does not move the client itself.
    if (WebSocketClient* current = socket.get()) current->Update();

    if (!mReceiveMsgQueue || mReceiveMsgQueue->Empty()) return;
    // The lists run in parallel: the code at index i belongs to the body at index i.
    mReceiveMsgQueue->MoveTo(mTemCodelList, mTempMsgList);
    // Both lists are emptied however delivery ends; an error from a handler leaves the
    // update and the rest of the batch is lost.
    struct ClearLists {
        OrvaneWebSocket& self;
        ~ClearLists() {
            self.mTempMsgList.clear();
            self.mTemCodelList.clear();
        }
    } clearLists{*this};
    // A handler that calls StartConnect swaps in fresh (empty) lists, which ends the loop.
    for (std::size_t i = 0; i < mTempMsgList.size() && i < mTemCodelList.size(); ++i) {
        // Tested for each packet, since an earlier handler may have cleared it. Packets that find
        // no handler are discarded with the batch, not kept for a later one.
        if (!ReceivePkgHandle) continue;
        PacketHandler handler = ReceivePkgHandle;  // the handler may replace itself
        // The body is moved into the handler's own parameter before the handler runs, so a
        // StartConnect inside it can empty the lists without touching that body.
        handler(mTemCodelList[i], std::move(mTempMsgList[i]));
    }
}

void OrvaneWebSocket::Socket_OnOpen() {
    if (OnConnect) {
        // Calls a copy, because assigning to OnConnect from inside the handler would otherwise
        // destroy the function while it runs. Socket_OnClose and Socket_OnError do the same.
        auto handler = OnConnect;
        handler();
    }
}

void OrvaneWebSocket::Socket_OnMessage(WebSocketClient::MessageType type, std::vector<std::uint8_t> data) {
    if (type != WebSocketClient::MessageType::Binary) return;
    WsPacket packet = WsPacketCutter::Cut(data);  // raises for a message without a whole packet
    // The body is moved, not copied, into the queue; it stays there until Update takes the batch.
    if (mReceiveMsgQueue) mReceiveMsgQueue->Add(packet.code, std::move(packet.body));
}

void OrvaneWebSocket::Socket_OnClose(std::uint16_t code, std::string reason) {
    if (OnClosed) {
        auto handler = OnClosed;
        handler(ScriptCloseCode(code), std::move(reason));
    }
}

void OrvaneWebSocket::Socket_OnError(std::string message) {
    if (OnError) {
        auto handler = OnError;
        handler(std::move(message));
    }
}

void OrvaneWebSocket::Retire(std::unique_ptr<WebSocketClient> client) {
    // Outside an update nothing is stored, and the client is destroyed with the parameter as the
    // call ends. During one, it waits in retired_ until EndUpdate clears the list.
    if (updating_) retired_.push_back(std::move(client));
}

}  // namespace Orvane

void RegisterWebSocketTypes(Engine::Registry& r) {
    using Orvane::OrvaneWebSocket;
    // The handlers are writable, but address is read-only: it records the last StartConnect, and
    // changing the text would not move the connection.
    r.Add<OrvaneWebSocket>("Orvane::OrvaneWebSocket", Engine::TypeKind::Class)
        .ScriptPath("Host.Orvane.OrvaneWebSocket")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<OrvaneWebSocket>())
        .StaticProperty("Instance", [] { return OrvaneWebSocket::Instance(); })
        .Method("Startup", &OrvaneWebSocket::Startup)
        .Method("DestroySelf", &OrvaneWebSocket::DestroySelf)
        .Field("ReceivePkgHandle", &OrvaneWebSocket::ReceivePkgHandle)
        .Field("OnConnect", &OrvaneWebSocket::OnConnect)
        .Field("OnClosed", &OrvaneWebSocket::OnClosed)
        .Field("OnError", &OrvaneWebSocket::OnError)
        .Field("address", &OrvaneWebSocket::address, Engine::ReadOnly)
        .Method("StartConnect", &OrvaneWebSocket::StartConnect, {"address"})
        .Method("SendMessage", &OrvaneWebSocket::SendMessage, {"msgObj"})
        .Method("CloseConnect", &OrvaneWebSocket::CloseConnect)
        .Method("IsConnect", &OrvaneWebSocket::IsConnect)
        .Method("Dispose", &OrvaneWebSocket::Dispose);
}
