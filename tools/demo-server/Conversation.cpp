/*
 * Turns one client's input into reply frames: TCP bytes gather in stream_ across calls until whole
 * frames can be cut, a message is cut by itself, and both paths pass the frame to service_ with
 * the connection's one session_.
 */
#include "tools/demo-server/Conversation.h"

#include <string>

namespace DemoServer {

Conversation::Output Conversation::OnBytes(std::span<const std::uint8_t> bytes) {
    Output out;
    stream_.Append(bytes);
    Frame frame;
    std::string problem;
    // One call may give no reply or several, since cutting goes on until NeedMore; frames that
    // arrived together are all answered now.
    for (;;) {
        switch (stream_.Next(frame, problem)) {
            case FrameStream::Cut::Frame:
                out.replies.push_back(service_.Handle(session_, frame));
                break;
            case FrameStream::Cut::NeedMore:
                return out;
            case FrameStream::Cut::Bad:
                // Request code 0, because no frame was cut to take one from.
                out.replies.push_back(DemoService::ErrorFrame(0, ErrorKind::MalformedFrame, problem));
                out.close = true;
                return out;
        }
    }
}

Conversation::Output Conversation::OnMessage(std::span<const std::uint8_t> message, bool binary) {
    Output out;
    Frame frame;
    std::string problem;
    if (!binary) {
        out.replies.push_back(DemoService::ErrorFrame(0, ErrorKind::MalformedFrame, "text message; frames travel as binary messages"));
    } else if (!CutMessage(message, frame, problem)) {
        out.replies.push_back(DemoService::ErrorFrame(0, ErrorKind::MalformedFrame, problem));
    } else {
        out.replies.push_back(service_.Handle(session_, frame));
    }
    return out;
}

}  // namespace DemoServer
