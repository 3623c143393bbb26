/*
 * Forwards TCP connections between two loopback ports while holding back each chunk for a fixed
 * time. One acceptor thread polls the listening socket, opens a connection to the target for each
 * client and starts two pump threads for the pair, one per direction. Each pump reads on its own
 * thread and passes stamped chunks through a local queue to a writer thread, so waiting out a
 * delay does not hold up the reading. Destruction ends the acceptor first, then shuts the sockets
 * down to wake the pumps.
 */
#include "delay_relay.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

// Held through unique_ptr so that its address stays the same when m_links grows: both pump threads
// keep a raw pointer to it.
struct DelayRelay::Link {
    int client = -1;
    int server = -1;
    // Starts at -1, which differs from both sides, so a client's very first chunk already counts
    // as a turn.
    std::atomic<int> lastSide{-1}; // 0: the client spoke last, 1: the server
    std::vector<std::thread> threads;
};

namespace {
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}
} // namespace

DelayRelay::DelayRelay(int targetPort, int delayMs) : m_target(targetPort), m_delayMs(delayMs)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port is left at zero, so the system picks a free one at bind; getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listen, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept(); });
}

DelayRelay::~DelayRelay()
{
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    // Once the acceptor has ended no link can be added, so the loop below reaches all of them.
    m_acceptor.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The shutdown makes a blocked recv return and so ends the pumps. The descriptors are closed
    // only after the joins, as their numbers could otherwise be reused while a pump still holds
    // them.
    for (auto &link : m_links) {
        ::shutdown(link->client, SHUT_RDWR);
        ::shutdown(link->server, SHUT_RDWR);
        for (std::thread &t : link->threads)
            t.join();
        ::close(link->client);
        ::close(link->server);
    }
}

void DelayRelay::accept()
{
    while (!m_stop) {
        // The timeout of 100 ms bounds how long an idle relay takes to look at m_stop again.
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int server = connectTo(m_target);
        if (server < 0) {
            ::close(client);
            continue;
        }
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        Link *l = link.get();
        l->threads.emplace_back([this, l] { pump(l, true); });
        l->threads.emplace_back([this, l] { pump(l, false); });
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links.push_back(std::move(link));
    }
}

void DelayRelay::pump(Link *link, bool toServer)
{
    // A reader stamps each chunk as it arrives; a writer sends it once its delay has passed,
    // in the order read.
    const int from = toServer ? link->client : link->server;
    const int to = toServer ? link->server : link->client;
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };
    std::deque<Chunk> queue;
    std::mutex mutex;
    std::condition_variable ready;
    bool closed = false;
    std::thread writer([&] {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            // Closing does not drop what is queued: the loop ends only when the queue is empty,
            // and then the end of the stream is passed on by the half-close.
            ready.wait(lock, [&] { return closed || !queue.empty(); });
            if (queue.empty())
                break;
            Chunk chunk = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            // Due times are absolute, so delays overlap: with 20 ms, chunks read at 0 and 5 ms
            // leave at 20 and 25.
            std::this_thread::sleep_until(chunk.due);
            size_t sent = 0;
            while (sent < chunk.bytes.size()) {
                const ssize_t n = ::send(to, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += size_t(n);
            }
        }
        ::shutdown(to, SHUT_WR);
    });
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        const int side = toServer ? 0 : 1;
        // Client, client, server, client makes two turns: exchange returns -1, then 0 (no turn),
        // and 1 after the server has spoken.
        if (toServer && link->lastSide.exchange(side) != side)
            ++m_turns; // the client speaks after the server did: a new round trip
        else if (!toServer)
            link->lastSide = side;
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({Clock::now() + std::chrono::milliseconds(m_delayMs), std::vector<char>(buffer, buffer + n)});
        ready.notify_one();
    }
    {
        // Set under the lock, so the writer cannot miss it between testing its condition and
        // falling asleep.
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    ready.notify_one();
    writer.join();
}

} // namespace bench
