#pragma once
// A delaying TCP relay on 127.0.0.1, standing in for a shop's link to head office: every chunk
// that one side sends reaches the other side `delayMs` later, in order, in each direction. It
// also counts the turns of the conversation (a chunk sent the other way after one this way),
// each of them a round trip of the link.

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

class DelayRelay {
public:
    // Listens on a free port of 127.0.0.1 and forwards to 127.0.0.1:targetPort.
    DelayRelay(int targetPort, int delayMs);
    ~DelayRelay();
    DelayRelay(const DelayRelay &) = delete;
    DelayRelay &operator=(const DelayRelay &) = delete;

    int port() const { return m_port; }
    // Round trips seen on all connections so far: each time a side sends after the other did.
    long turns() const { return m_turns.load(); }

private:
    struct Link;
    void accept();
    void pump(Link *link, bool toServer);

    int m_target;
    int m_delayMs;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_turns{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Link>> m_links;
};

} // namespace bench
