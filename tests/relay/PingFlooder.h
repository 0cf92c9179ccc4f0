#pragma once
// A stranger on its own thread: it opens a WebSocket to the relay from a
// given loopback address, never reads a byte after the handshake's answer,
// and sends `connection.ping` frames (or another Flood) as fast as its
// socket takes them; when the relay cuts it off it opens the next
// connection at once. Plain blocking
// sockets, so that the relay's thread does none of the flooding's work.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmo::test {

// One masked client frame (a zero mask leaves the payload as it is): a
// final text frame unless told another first byte (FIN bit and opcode).
inline QByteArray clientFrame(const QByteArray& payload, quint8 finAndOpcode = 0x81)
{
    QByteArray frame;
    frame.append(char(finAndOpcode));
    if (payload.size() < 126) {
        frame.append(char(0x80 | payload.size()));
    } else {
        frame.append(char(0x80 | 126));
        frame.append(char((payload.size() >> 8) & 0xff)).append(char(payload.size() & 0xff));
    }
    frame.append(QByteArray(4, '\0'));
    return frame + payload;
}

// What a flooder sends, over and over.
enum class Flood {
    textPings, // `connection.ping` requests
    controlPings, // WebSocket ping frames, each answered with a pong
    binaryFrames, // binary messages, which the relay does not serve
    fragments, // one text message that never ends, a byte a frame
};

class PingFlooder {
public:
    // `idBytes` long request ids make each answer as long; the kernel holds
    // about `receiveBuffer` bytes of the answers for it.
    PingFlooder(quint16 port, const char* from, int idBytes = 4, int receiveBuffer = 4096, Flood flood = Flood::textPings)
        : m_port(port), m_from(from), m_receiveBuffer(receiveBuffer)
    {
        const QByteArray ping = R"({"jsonrpc":"2.0","method":"connection.ping","id":")" + QByteArray(idBytes, '7') + "\"}";
        switch (flood) {
        case Flood::textPings: m_frame = clientFrame(ping); break;
        case Flood::controlPings: m_frame = clientFrame(QByteArray(125, '7'), 0x89); break;
        case Flood::binaryFrames: m_frame = clientFrame(ping, 0x82); break;
        case Flood::fragments:
            m_first = clientFrame("[", 0x01);
            m_frame = clientFrame(" ", 0x00);
            break;
        }
        while (m_block.size() < 64 * 1024)
            m_block += m_frame;
    }
    ~PingFlooder() { stop(); }

    void start()
    {
        m_running = true;
        m_thread = std::thread([this] {
            while (m_running)
                floodOnce();
        });
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Connections the relay let in (it answered the handshake), and the bytes sent on them.
    int connections() const { return m_connections; }
    // Connections it opened, let in or not.
    int attempts() const { return m_attempts; }
    qint64 bytesSent() const { return m_sent; }

private:
    void floodOnce()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval wait{0, 200 * 1000}; // so that stop() is heard while the relay does not read
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, sizeof m_receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_from, &local.sin_addr);
        sockaddr_in relay{};
        relay.sin_family = AF_INET;
        relay.sin_port = htons(m_port);
        ::inet_pton(AF_INET, "127.0.0.1", &relay.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
            || ::connect(fd, reinterpret_cast<sockaddr*>(&relay), sizeof relay) != 0 || (++m_attempts, !upgrade(fd))) {
            ::close(fd);
            ::usleep(1000);
            return;
        }
        ++m_connections;
        if (!m_first.isEmpty())
            ::send(fd, m_first.constData(), size_t(m_first.size()), MSG_NOSIGNAL);
        while (m_running) {
            const ssize_t sent = ::send(fd, m_block.constData(), size_t(m_block.size()), MSG_NOSIGNAL);
            if (sent > 0)
                m_sent += sent;
            else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break; // cut off
        }
        ::close(fd);
    }

    bool upgrade(int fd)
    {
        const QByteArray request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            return false;
        QByteArray reply;
        char buffer[512];
        // Byte by byte up to the header's end: nothing after it is ever read.
        for (int tries = 0; m_running && !reply.endsWith("\r\n\r\n") && reply.size() < 4096;) {
            const ssize_t got = ::recv(fd, buffer, 1, 0);
            if (got == 1)
                reply.append(buffer[0]);
            else if (got == 0 || ++tries > 50)
                return false;
        }
        return reply.startsWith("HTTP/1.1 101");
    }

    quint16 m_port;
    const char* m_from;
    int m_receiveBuffer;
    QByteArray m_first; // sent once at the start of each connection
    QByteArray m_frame;
    QByteArray m_block;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_attempts{0};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

} // namespace velmo::test
