#include "bridge/LoopbackPeer.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace velmo {
namespace {

// An end no process holds any more (its peer closed it) has no inode, and
// the kernel names it uid 0: it names nobody.
std::optional<uid_t> heldBy(const inet_diag_msg& socket)
{
    return socket.idiag_inode != 0 ? std::optional<uid_t>(socket.idiag_uid) : std::nullopt;
}

// The kernel's socket diagnostics find the one socket by its addresses: the
// cost does not grow with the machine's connections.
std::optional<std::optional<uid_t>> askSocketDiagnostics(quint16 peerPort, quint16 serverPort)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    const timeval wait{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(peerPort);
    message.request.id.idiag_dport = htons(serverPort);
    message.request.id.idiag_src[3] = htonl(1); // ::1
    message.request.id.idiag_dst[3] = htonl(1);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    std::optional<std::optional<uid_t>> answer;
    alignas(nlmsghdr) char reply[8192];
    if (::sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) == sizeof(message)) {
        const ssize_t length = ::recv(fd, reply, sizeof(reply), 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
        if (length >= ssize_t(sizeof(nlmsghdr)) && NLMSG_OK(header, size_t(length))) {
            if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY && header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
                answer = heldBy(*static_cast<const inet_diag_msg*>(NLMSG_DATA(header)));
            else if (header->nlmsg_type == NLMSG_ERROR)
                answer = std::optional<uid_t>(); // no such socket
        }
    }
    ::close(fd);
    return answer;
}

// Where the diagnostics are not offered: the table in /proc, row by row.
std::optional<uid_t> readSocketTable(quint16 peerPort, quint16 serverPort)
{
    QFile table(QStringLiteral("/proc/net/tcp6"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...", each address
    // "ADDR:PORT" in hex, ::1 as four 32-bit words in the host's byte order.
    const QByteArray loopback = QByteArray(24, '0') + QByteArray::number(htonl(1), 16).toUpper().rightJustified(8, '0');
    const QByteArray local = loopback + ':' + QByteArray::number(peerPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote = loopback + ':' + QByteArray::number(serverPort, 16).toUpper().rightJustified(4, '0');
    table.readLine(); // the header
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields[1] != local || fields[2] != remote)
            continue;
        if (fields[9] == "0") // its peer closed it: no process holds it, and the uid says nothing
            return std::nullopt;
        bool number = false;
        const uint uid = fields[7].toUInt(&number);
        if (number)
            return uid_t(uid);
    }
    return std::nullopt;
}

} // namespace

std::optional<uid_t> loopbackPeerUid(quint16 peerPort, quint16 serverPort)
{
    if (const auto answer = askSocketDiagnostics(peerPort, serverPort))
        return *answer;
    return readSocketTable(peerPort, serverPort);
}

} // namespace velmo
