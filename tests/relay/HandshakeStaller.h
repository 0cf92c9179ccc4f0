#pragma once
// Strangers on their own thread that open TCP connections to the relay from
// given loopback addresses as fast as the relay takes them and never finish
// the WebSocket upgrade: they send nothing, or dribble the request's first
// line a byte a second. Each keeps its connection until the relay closes it,
// then opens the next at once; at most `maxOpen` are open at a time. Plain
// non-blocking sockets, so that the relay's thread does none of their work.
#include <QByteArray>
#include <QDir>
#include <QList>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmo::test {

// The connections this process holds now at its end on `port`: the relay's
// own, told from the strangers' ends (whose port is their own) by the
// address each socket is bound to, so that their churn does not count.
inline int socketsAt(quint16 port)
{
    int held = 0;
    const QStringList handles = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString& handle : handles) {
        const int fd = handle.toInt();
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        int listening = 0;
        socklen_t flagSize = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0
            || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 || listening)
            continue;
        const quint16 at = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                           : local.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port)
                                                        : 0;
        held += at == port ? 1 : 0;
    }
    return held;
}

class HandshakeStaller {
public:
    HandshakeStaller(quint16 port, QList<QByteArray> from, bool dribble, int maxOpen = 300)
        : m_port(port), m_from(std::move(from)), m_dribble(dribble), m_maxOpen(maxOpen)
    {
    }
    ~HandshakeStaller() { stop(); }

    void start()
    {
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Connections opened, and those of them the relay has closed.
    int attempts() const { return m_attempts; }
    int closedByRelay() const { return m_closed; }
    // The client ends open now.
    int open() const { return m_open; }

private:
    struct Connection {
        int fd = -1;
        int sent = 0;
        std::chrono::steady_clock::time_point nextByte;
    };

    int connectOne(const QByteArray& from)
    {
        const bool v6 = from.contains(':');
        const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (v6) {
            sockaddr_in6 local{};
            local.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, from.constData(), &local.sin6_addr);
            sockaddr_in6 remote = local;
            remote.sin6_port = htons(m_port);
            ::inet_pton(AF_INET6, "::1", &remote.sin6_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
                ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
        } else {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from.constData(), &local.sin_addr);
            sockaddr_in remote{};
            remote.sin_family = AF_INET;
            remote.sin_port = htons(m_port);
            ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
                ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
        }
        return fd;
    }

    void run()
    {
        static const QByteArray requestLine("GET / HTTP/1.1\r\n");
        std::vector<Connection> connections;
        int next = 0;
        while (m_running) {
            const auto now = std::chrono::steady_clock::now();
            while (int(connections.size()) < m_maxOpen) {
                const int fd = connectOne(m_from.at(next++ % m_from.size()));
                if (fd < 0)
                    break;
                ++m_open;
                connections.push_back({fd, 0, now});
                ++m_attempts;
            }
            std::vector<pollfd> polled;
            for (const Connection& connection : connections)
                polled.push_back({connection.fd, POLLIN, 0});
            ::poll(polled.data(), polled.size(), 20);
            std::vector<Connection> kept;
            for (std::size_t i = 0; i < connections.size(); ++i) {
                Connection connection = connections[i];
                bool gone = polled[i].revents & (POLLHUP | POLLERR);
                if (!gone && (polled[i].revents & POLLIN)) {
                    char buffer[512];
                    const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
                    gone = got == 0 || (got < 0 && errno != EAGAIN);
                }
                if (!gone && m_dribble && now >= connection.nextByte) {
                    if (::send(connection.fd, requestLine.constData() + connection.sent % requestLine.size(), 1, MSG_NOSIGNAL) == 1)
                        ++connection.sent;
                    connection.nextByte = now + std::chrono::seconds(1);
                }
                if (gone) {
                    ::close(connection.fd);
                    --m_open;
                    ++m_closed;
                } else {
                    kept.push_back(connection);
                }
            }
            connections.swap(kept);
        }
        for (const Connection& connection : connections) {
            ::close(connection.fd);
            --m_open;
        }
    }

    quint16 m_port;
    QList<QByteArray> m_from;
    bool m_dribble;
    int m_maxOpen;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_attempts{0};
    std::atomic<int> m_closed{0};
    std::atomic<int> m_open{0};
    std::thread m_thread;
};

} // namespace velmo::test
